#include "engine/ButterworthFilter.h"

#include "engine/FastMath.h"
#include "engine/FilterSupport.h"

#include <algorithm>
#include <cmath>

namespace brantix
{
using filter_support::pi;

namespace
{
// Keeps tan well away from its pole at half the rate (a float constant).
constexpr double maxCutoffRatio = static_cast<double> (0.498f);
} // namespace

bool ButterworthFilter::prepare (double sampleRate, double frequency, std::uint32_t order, bool highpass) noexcept
{
    // A rate or frequency that is no positive finite number has no stable
    // design (zero or negative ones give poles on or outside the unit circle,
    // NaN and infinities give NaN coefficients): keep the current design.
    if (! filter_support::isUsableSampleRate (sampleRate) || ! filter_support::isUsableFrequency (frequency))
        return false;

    if (designed && sampleRate == designRate && frequency == designFrequency && order == designOrder
        && highpass == isHighpass)
        return false;

    const bool structureKnown = designed;
    designed = true;
    designRate = sampleRate;
    designFrequency = frequency;

    cutoff = std::min (maxCutoffRatio * sampleRate, frequency);
    isHighpass = highpass;
    if (structureKnown && order == designOrder)
        return true;

    // A new order. Sections from `sections` up are cleared. Those beyond the
    // previous count already are (process never touches them), so only newly
    // dropped ones need it.
    designOrder = order;
    hasFirstOrder = (order % 2u) != 0;
    const auto previousSections = sections;
    sections = std::min (order / 2u, maxSections);
    for (auto j = sections; j < previousSections; ++j)
    {
        damping[j] = normaliser[j] = stateGain[j] = crossGain[j] = lowGain[j] = {};
        s1[j] = {};
        s2[j] = {};
    }

    // Section i's damping R is sin (pi (2i + 1) / (4 sections)): one section
    // per conjugate pole pair of the Butterworth prototype.
    if (sinesSections != sections)
    {
        sinesSections = sections;
        for (std::uint32_t i = 0; i < sections; ++i)
            sectionSines[i] = std::sin ((2.0 * pi * i + pi) * (0.25 / sections));
    }
    return true;
}

void ButterworthFilter::finish (double g) noexcept
{
    k = g;
    integratorGain = { g, g };
    doubleGain = { 2.0 * g, 2.0 * g };

    // Two sections' normalisers per division.
    const double gg = g * g;
    for (std::uint32_t i = 0; i < sections; i += 2)
    {
        const double r = sectionSines[i];
        const double r2 = sectionSines[i + 1 < maxSections ? i + 1 : i];
        const auto n = 1.0 / fast::Pair::of (1.0 + 2.0 * r * g + gg, 1.0 + 2.0 * r2 * g + gg);
        const auto gains = fast::Pair::both (2.0 * g) * n;
        const auto cross = gains * g;
        const auto set = [&] (std::uint32_t j, double R, double h, double G, double K)
        {
            damping[j] = { 2.0 * R + g, 2.0 * R + g };
            normaliser[j] = { h, h };
            stateGain[j] = { G, G };
            crossGain[j] = { K, K };
            lowGain[j] = { 0.5 * K, 0.5 * K };
        };
        set (i, r, n.first(), gains.first(), cross.first());
        if (i + 1 < sections)
            set (i + 1, r2, n.second(), gains.second(), cross.second());
    }

    if (hasFirstOrder)
    {
        // The requested frequency, not prewarped and not limited: the pole
        // stays inside the unit circle for every positive frequency.
        const double omega = 2.0 * pi * designFrequency;
        const double twiceRate = 2.0 * designRate;
        if (omega + twiceRate != 0.0)
        {
            const double scale = 1.0 / (omega + twiceRate);
            firstGain = omega * scale;
            firstPole = (twiceRate - omega) * scale;
        }
        else
        {
            firstGain = 0.0;
            firstPole = 0.0;
        }
    }
}

void ButterworthFilter::setup (double sampleRate, double frequency, std::uint32_t order, bool highpass) noexcept
{
    if (prepare (sampleRate, frequency, order, highpass))
        finish (std::tan (cutoff * (pi / sampleRate)));
}

void ButterworthFilter::setupTwo (ButterworthFilter& first, double firstRate, double firstFrequency,
                                  std::uint32_t firstOrder, bool firstHighpass, ButterworthFilter& second,
                                  double secondRate, double secondFrequency, std::uint32_t secondOrder,
                                  bool secondHighpass) noexcept
{
    const bool a = first.prepare (firstRate, firstFrequency, firstOrder, firstHighpass);
    const bool b = second.prepare (secondRate, secondFrequency, secondOrder, secondHighpass);
    if (! a && ! b)
        return;

    // A lane without a design to make repeats the other's argument. The
    // rates' reciprocals do not wait for the cutoffs.
    const double x = a ? first.cutoff * (pi / firstRate) : second.cutoff * (pi / secondRate);
    const double y = b ? second.cutoff * (pi / secondRate) : x;
    const auto g = fast::tan (fast::Pair::of (x, y));
    if (a)
        first.finish (g.first());
    if (b)
        second.finish (g.second());
}
} // namespace brantix
