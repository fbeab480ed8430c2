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

void ButterworthFilter::setup (double sampleRate, double frequency, std::uint32_t order, bool highpass) noexcept
{
    // A rate or frequency that is no positive finite number has no stable
    // design (zero or negative ones give poles on or outside the unit circle,
    // NaN and infinities give NaN coefficients): keep the current design.
    if (! filter_support::isUsableSampleRate (sampleRate) || ! filter_support::isUsableFrequency (frequency))
        return;

    if (designed && sampleRate == designRate && frequency == designFrequency && order == designOrder
        && highpass == isHighpass)
        return;

    designed = true;
    designRate = sampleRate;
    designFrequency = frequency;
    designOrder = order;

    cutoff = std::min (maxCutoffRatio * sampleRate, frequency);
    isHighpass = highpass;
    hasFirstOrder = (order % 2u) != 0;
    const auto previousSections = sections;
    sections = std::min (order / 2u, maxSections);

    // The rate's reciprocal does not wait for the cutoff.
    k = std::tan (cutoff * (pi / sampleRate));

    // Sections from `sections` up are cleared. Those beyond the previous count
    // already are (process never touches them), so only newly dropped ones
    // need it.
    for (auto j = sections; j < previousSections; ++j)
    {
        damping[j] = {};
        normaliser[j] = {};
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

    // Two sections' normalisers per division.
    for (std::uint32_t i = 0; i < sections; i += 2)
    {
        const double r = sectionSines[i];
        const double r2 = sectionSines[i + 1 < maxSections ? i + 1 : i];
        const auto n = 1.0 / fast::Pair::of (1.0 + 2.0 * r * k + k * k, 1.0 + 2.0 * r2 * k + k * k);
        damping[i] = { 2.0 * r + k, 2.0 * r + k };
        normaliser[i] = { n.first(), n.first() };
        if (i + 1 < sections)
        {
            damping[i + 1] = { 2.0 * r2 + k, 2.0 * r2 + k };
            normaliser[i + 1] = { n.second(), n.second() };
        }
    }

    if (hasFirstOrder)
    {
        // The requested frequency, not prewarped and not limited: the pole
        // stays inside the unit circle for every positive frequency.
        const double omega = 2.0 * pi * frequency;
        if (omega + 2.0 * sampleRate != 0.0)
        {
            firstGain = omega / (omega + 2.0 * sampleRate);
            firstPole = (2.0 * sampleRate - omega) / (2.0 * sampleRate + omega);
        }
        else
        {
            firstGain = 0.0;
            firstPole = 0.0;
        }
    }
}
} // namespace brantix
