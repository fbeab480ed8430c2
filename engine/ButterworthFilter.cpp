#include "engine/ButterworthFilter.h"

#include "engine/FastMath.h"
#include "engine/FilterSupport.h"

#include <algorithm>
#include <cmath>

namespace brantix
{
using filter_support::pi;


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
    // Each type keeps only its own output gain; the other's is cleared.
    if (highpass != isHighpass)
    {
        normaliser = {};
        lowGain = {};
    }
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
    finishTwo (*this, *this, fast::Pair::both (g), false);
}

void ButterworthFilter::finishTwo (ButterworthFilter& first, ButterworthFilter& second, fast::Pair g,
                                   bool both) noexcept
{
    using fast::Pair;
    setGains (first, second, g, both);

    // Section i of both filters in the two lanes: the damping, the
    // normaliser and the gains derived from it. Sections only one of them
    // has are computed in both lanes and stored in one.
    const Pair gg = g * g;
    const Pair twoG = g + g;
    forEachSection (first, second, both, [&] (Pair twoR)
    {
        const Pair n = 1.0 / ((1.0 + twoR * g) + gg);
        const Pair gains = twoG * n;
        const Pair cross = gains * g;
        return SectionGains { twoR + g, n, gains, cross, 0.5 * cross };
    });
    finishFirstOrders (first, second, both);
}

void ButterworthFilter::finishTwoFromAngle (ButterworthFilter& first, ButterworthFilter& second, fast::Pair sine,
                                            fast::Pair cosine) noexcept
{
    using fast::Pair;
    const Pair g = sine / cosine;
    setGains (first, second, g, true);

    // With g = s / c and s^2 + c^2 = 1, 1 + 2Rg + g^2 = (1 + 2Rsc) / c^2:
    // every gain of a section comes from one division that does not wait for g.
    const Pair sc = sine * cosine;
    const Pair cc = cosine * cosine;
    const Pair ss = sine * sine;
    const Pair twoSc = sc + sc;
    const Pair twoSs = ss + ss;
    const auto gainsOf = [&] (Pair twoR)
    {
        const Pair inverse = 1.0 / (1.0 + twoR * sc);
        return SectionGains { twoR + g, cc * inverse, twoSc * inverse, twoSs * inverse, ss * inverse };
    };
    if (first.isHighpass && ! second.isHighpass)
    {
        // A highpass and a lowpass, as the filter path sweeps them: the
        // sections both have are stored without a test per section.
        const std::uint32_t common = std::min (first.sections, second.sections);
        for (std::uint32_t i = 0; i < common; ++i)
        {
            const auto r = Pair::of (first.sectionSines[i], second.sectionSines[i]);
            const SectionGains gains = gainsOf (r + r);
            first.damping[i] = gains.damping.lanes (true);
            first.normaliser[i] = gains.normaliser.lanes (true);
            first.stateGain[i] = gains.state.lanes (true);
            first.crossGain[i] = gains.cross.lanes (true);
            second.damping[i] = gains.damping.lanes (false);
            second.stateGain[i] = gains.state.lanes (false);
            second.crossGain[i] = gains.cross.lanes (false);
            second.lowGain[i] = gains.low.lanes (false);
        }
        if (common < first.sections || common < second.sections)
            forEachSection (first, second, true, gainsOf, common);
    }
    else
    {
        forEachSection (first, second, true, gainsOf);
    }
    finishFirstOrders (first, second, true);
}

void ButterworthFilter::setGains (ButterworthFilter& first, ButterworthFilter& second, fast::Pair g, bool both) noexcept
{
    const auto set = [] (ButterworthFilter& f, double gain)
    {
        f.k = gain;
        f.integratorGain = { gain, gain };
        f.doubleGain = { 2.0 * gain, 2.0 * gain };
    };
    set (first, g.first());
    if (both)
        set (second, g.second());
}

void ButterworthFilter::finishFirstOrders (ButterworthFilter& first, ButterworthFilter& second, bool both) noexcept
{
    using fast::Pair;
    // The first-order sections take the requested frequency, not prewarped
    // and not limited: the pole stays inside the unit circle for every
    // positive frequency.
    const bool firstOrders = first.hasFirstOrder || (both && second.hasFirstOrder);
    if (! firstOrders)
        return;
    const Pair omega = (2.0 * pi) * Pair::of (first.designFrequency, second.designFrequency);
    const Pair twiceRate = 2.0 * Pair::of (first.designRate, second.designRate);
    const Pair sum = omega + twiceRate;
    const Pair scale = 1.0 / sum;
    const Pair gain = omega * scale;
    const Pair pole = (twiceRate - omega) * scale;
    const auto take = [] (ButterworthFilter& f, double s, double gv, double pv)
    {
        if (! f.hasFirstOrder)
            return;
        f.firstGain = s != 0.0 ? gv : 0.0;
        f.firstPole = s != 0.0 ? pv : 0.0;
    };
    take (first, sum.first(), gain.first(), pole.first());
    if (both)
        take (second, sum.second(), gain.second(), pole.second());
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
    using fast::Pair;
    // The usual case, a sweep: both designs are made in the two lanes.
    if (firstRate == secondRate && first.isHighpass == firstHighpass && second.isHighpass == secondHighpass
        && canSweepTwo (first, second, firstRate, firstFrequency, secondFrequency, firstOrder, secondOrder))
    {
        const Pair cutoffs = cutoffsOf (firstRate, firstFrequency, secondFrequency);
        Pair sine, cosine;
        fast::sinCos (cutoffs * (pi / firstRate), sine, cosine);
        sweepTwo (first, second, firstFrequency, secondFrequency, cutoffs, sine, cosine);
        return;
    }

    const bool a = first.prepare (firstRate, firstFrequency, firstOrder, firstHighpass);
    const bool b = second.prepare (secondRate, secondFrequency, secondOrder, secondHighpass);
    if (! a && ! b)
        return;

    // A lane without a design to make repeats the other's argument.
    const double x = a ? first.cutoff * (pi / firstRate) : second.cutoff * (pi / secondRate);
    const double y = b ? second.cutoff * (pi / secondRate) : x;
    const auto g = fast::tan (Pair::of (x, y));
    if (a && b)
        finishTwo (first, second, g, true);
    else if (a)
        first.finish (g.first());
    else
        second.finish (g.second());
}
} // namespace brantix
