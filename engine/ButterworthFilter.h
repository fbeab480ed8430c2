#pragma once

#include "engine/FastMath.h"
#include "engine/TwoLanes.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace brantix
{

// Stereo Butterworth highpass or lowpass of order 0 to 17: up to eight
// second-order sections plus an optional first-order section. Left and right
// share the coefficients and keep separate state. No allocation.
//
// Each second-order section is a topology-preserving state-variable filter
// (trapezoidal integrators). Its transfer function is the bilinear-transform
// Butterworth section, but its two states are integrator outputs that stay
// of the order of the signal at any cutoff, so a fast cutoff rise cannot
// release the huge internal values a direct form keeps at low cutoffs.
class ButterworthFilter
{
public:
    static constexpr std::uint32_t maxSections = 8;

    ButterworthFilter() noexcept = default;

    // Designs the cascade. Keeps the state of the sections that stay in use
    // and of the first-order section, so sweeps are click-free; sections that
    // drop out are cleared and restart from silence when they come back.
    void setup (double sampleRate, double frequency, std::uint32_t order, bool highpass) noexcept;

    // Designs two filters at once (their tangents are computed together).
    static void setupTwo (ButterworthFilter& first, double firstRate, double firstFrequency, std::uint32_t firstOrder,
                          bool firstHighpass, ButterworthFilter& second, double secondRate, double secondFrequency,
                          std::uint32_t secondOrder, bool secondHighpass) noexcept;

    // A sweep of two filters: the same rate, orders and types as their
    // current designs and new usable frequencies. sweepTwo then makes both
    // designs from the tangents of their angles pi cutoff / rate, whose
    // cutoffs `cutoffsOf` gives.
    static bool canSweepTwo (const ButterworthFilter& first, const ButterworthFilter& second, double sampleRate,
                             double firstFrequency, double secondFrequency, std::uint32_t firstOrder,
                             std::uint32_t secondOrder) noexcept
    {
        return first.hasStructure (sampleRate, firstOrder, first.isHighpass)
            && second.hasStructure (sampleRate, secondOrder, second.isHighpass)
            && fast::Pair::of (firstFrequency, secondFrequency).within (1.0e-300, 1.0e300)
            && (firstFrequency != first.designFrequency || secondFrequency != second.designFrequency);
    }
    static fast::Pair cutoffsOf (double sampleRate, double firstFrequency, double secondFrequency) noexcept
    {
        return fast::Pair::min (fast::Pair::of (firstFrequency, secondFrequency), fast::Pair::both (maxCutoffRatio * sampleRate));
    }
    static void sweepTwo (ButterworthFilter& first, ButterworthFilter& second, double firstFrequency,
                          double secondFrequency, fast::Pair cutoffs, fast::Pair sine, fast::Pair cosine) noexcept
    {
        first.designFrequency = firstFrequency;
        second.designFrequency = secondFrequency;
        first.cutoff = cutoffs.first();
        second.cutoff = cutoffs.second();
        finishTwoFromAngle (first, second, sine, cosine);
    }

    // Keeps tan well away from its pole at half the rate (a float constant).
    static constexpr double maxCutoffRatio = static_cast<double> (0.498f);

    // Filters one frame in place.
    void process (double& left, double& right) noexcept;

#if BZF_TWO_LANES
    // Both channels of one frame in the two lanes.
    __m128d processLanes (__m128d x) noexcept
    {
        return isHighpass ? processLanesAs<true> (x) : processLanesAs<false> (x);
    }

    // Section i's step with its states held by the caller (in registers
    // across a run of frames).
    template <bool highpass>
    __m128d sectionStep (std::uint32_t i, __m128d x, __m128d& state1, __m128d& state2) const noexcept
    {
        const __m128d ds1 = _mm_mul_pd (_mm_load_pd (&damping[i].left), state1);
        const __m128d e = _mm_sub_pd (_mm_sub_pd (x, state2), ds1);
        // The output takes the frame's input through one multiplication and
        // one addition: e = x - q with q = s2 + d s1 known beforehand.
        const __m128d q = _mm_add_pd (state2, ds1);
        const __m128d ke = _mm_mul_pd (_mm_load_pd (&crossGain[i].left), e);
        const __m128d old1 = state1;
        state1 = _mm_add_pd (old1, _mm_mul_pd (_mm_load_pd (&stateGain[i].left), e));
        if (highpass)
        {
            state2 = _mm_add_pd (_mm_add_pd (state2, _mm_mul_pd (_mm_load_pd (&doubleGain.left), old1)), ke);
            const __m128d h = _mm_load_pd (&normaliser[i].left);
            return _mm_sub_pd (_mm_mul_pd (h, x), _mm_mul_pd (h, q));
        }
        const __m128d gs1 = _mm_mul_pd (_mm_load_pd (&integratorGain.left), old1);
        const __m128d a = _mm_add_pd (state2, gs1);
        state2 = _mm_add_pd (_mm_add_pd (a, gs1), ke);
        const __m128d low = _mm_load_pd (&lowGain[i].left);
        return _mm_add_pd (_mm_sub_pd (a, _mm_mul_pd (low, q)), _mm_mul_pd (low, x));
    }

    // The first-order section's step with its last input and output held by the caller.
    template <bool highpass>
    __m128d firstOrderStep (__m128d x, __m128d& in, __m128d& out) const noexcept
    {
        const __m128d low = _mm_add_pd (_mm_mul_pd (_mm_add_pd (x, in), _mm_set1_pd (firstGain)),
                                        _mm_mul_pd (_mm_set1_pd (firstPole), out));
        in = x;
        out = low;
        return highpass ? _mm_sub_pd (x, low) : low;
    }
#endif

    bool isHighpass = false;
    std::uint32_t sections = 0;
    bool hasFirstOrder = false;
    double cutoff = 0.0;
    double k = 0.0;  // integrator gain g = tan (pi cutoff / rate)

    // Per section, the same value in both lanes: the damping d = 2R + g,
    // where R is the section's damping, and the solution of the section's
    // implicit loop h = 1 / (1 + 2Rg + g^2). With e = x - d s1 - s2 a step is
    //   s1' = s1 + 2gh e,  s2' = s2 + 2g s1 + 2g^2 h e,
    //   highpass h e,      lowpass s2 + g s1 + g^2 h e:
    // the integrators' own arithmetic, regrouped so that each state depends
    // on its last value through two multiplications and two additions only,
    // and the output on the frame's input through one of each.
    std::array<Lanes, maxSections> damping {};
    std::array<Lanes, maxSections> normaliser {};
    std::array<Lanes, maxSections> stateGain {};  // 2gh
    std::array<Lanes, maxSections> crossGain {};  // 2g^2 h
    std::array<Lanes, maxSections> lowGain {};    // g^2 h (a lowpass only; a highpass keeps h)
    Lanes integratorGain {};                      // g
    Lanes doubleGain {};                          // 2g

    // Each section's two integrator states.
    std::array<Lanes, maxSections> s1 {};
    std::array<Lanes, maxSections> s2 {};

    double firstGain = 0.0;
    double firstPole = 0.0;
    Lanes firstOut {};
    Lanes firstIn {};

private:
#if BZF_TWO_LANES
    template <bool highpass>
    __m128d processLanesAs (__m128d x) noexcept;
#else
    template <bool highpass>
    void processAs (double& left, double& right) noexcept;
#endif

    // Takes a design's arguments; false when the current design stands (an
    // unusable rate or frequency, or the same arguments as last time).
    bool prepare (double sampleRate, double frequency, std::uint32_t order, bool highpass) noexcept;
    // Completes a prepared design from g; finishTwo completes two at once
    // (the second only when `both`).
    void finish (double g) noexcept;
    static void finishTwo (ButterworthFilter& first, ButterworthFilter& second, fast::Pair g, bool both) noexcept;
    // The same from the sine and cosine of both angles pi cutoff / rate.
    static void finishTwoFromAngle (ButterworthFilter& first, ButterworthFilter& second, fast::Pair sine,
                                    fast::Pair cosine) noexcept;
    static void setGains (ButterworthFilter& first, ButterworthFilter& second, fast::Pair g, bool both) noexcept;
    static void finishFirstOrders (ButterworthFilter& first, ButterworthFilter& second, bool both) noexcept;

    // One section's gains in the two lanes.
    struct SectionGains
    {
        fast::Pair damping, normaliser, state, cross, low;
    };

    // Stores the gains `gainsOf (2R)` returns for every section of both
    // filters (of the first alone unless `both`) from section `from` on.
    template <typename GainsOf>
    static void forEachSection (ButterworthFilter& first, ButterworthFilter& second, bool both, GainsOf&& gainsOf,
                                std::uint32_t from = 0) noexcept
    {
        const std::uint32_t count = both ? std::max (first.sections, second.sections) : first.sections;
        for (std::uint32_t i = from; i < count; ++i)
        {
            const auto r = fast::Pair::of (first.sectionSines[i], second.sectionSines[i]);
            const SectionGains g = gainsOf (r + r);
            if (i < first.sections)
                first.setSection (i, g.damping.lanes (true), g.normaliser.lanes (true), g.state.lanes (true),
                                  g.cross.lanes (true), g.low.lanes (true));
            if (both && i < second.sections)
                second.setSection (i, g.damping.lanes (false), g.normaliser.lanes (false), g.state.lanes (false),
                                   g.cross.lanes (false), g.low.lanes (false));
        }
    }

    // A design exists for this rate, order and type: only the frequency may change.
    bool hasStructure (double sampleRate, std::uint32_t order, bool highpass) const noexcept
    {
        return designed && sampleRate == designRate && order == designOrder && highpass == isHighpass;
    }

    // A section's gains; only the output gain of the filter's own type is kept.
    void setSection (std::uint32_t i, Lanes d, Lanes n, Lanes gain, Lanes cross, Lanes low) noexcept
    {
        damping[i] = d;
        stateGain[i] = gain;
        crossGain[i] = cross;
        if (isHighpass)
            normaliser[i] = n;
        else
            lowGain[i] = low;
    }

    // What the current design was made from; a repeated set-up is skipped.
    bool designed = false;
    double designRate = 0.0;
    double designFrequency = 0.0;
    std::uint32_t designOrder = 0;

    // The section dampings depend only on the number of sections.
    std::uint32_t sinesSections = 0;
    std::array<double, maxSections> sectionSines {};
};

// Inline: the driver keeps the frame in registers through the whole chain.
#if BZF_TWO_LANES
inline void ButterworthFilter::process (double& left, double& right) noexcept
{
    const __m128d y = processLanes (_mm_set_pd (right, left));
    _mm_storel_pd (&left, y);
    _mm_storeh_pd (&right, y);
}

template <bool highpass>
inline __m128d ButterworthFilter::processLanesAs (__m128d x) noexcept
{
    for (std::uint32_t i = 0; i < sections; ++i)
    {
        __m128d state1 = _mm_load_pd (&s1[i].left);
        __m128d state2 = _mm_load_pd (&s2[i].left);
        x = sectionStep<highpass> (i, x, state1, state2);
        _mm_store_pd (&s1[i].left, state1);
        _mm_store_pd (&s2[i].left, state2);
    }
    if (hasFirstOrder)
    {
        __m128d in = _mm_load_pd (&firstIn.left);
        __m128d out = _mm_load_pd (&firstOut.left);
        x = firstOrderStep<highpass> (x, in, out);
        _mm_store_pd (&firstIn.left, in);
        _mm_store_pd (&firstOut.left, out);
    }
    return x;
}
#else
inline void ButterworthFilter::process (double& left, double& right) noexcept
{
    if (isHighpass)
        processAs<true> (left, right);
    else
        processAs<false> (left, right);
}

template <bool highpass>
inline void ButterworthFilter::processAs (double& left, double& right) noexcept
{
    double l = left;
    double r = right;
    const auto section = [this] (double x, double& state1, double& state2, std::uint32_t i) noexcept
    {
        const double ds1 = damping[i].left * state1;
        const double e = (x - state2) - ds1;
        const double q = state2 + ds1;
        const double ke = crossGain[i].left * e;
        const double old1 = state1;
        state1 = old1 + stateGain[i].left * e;
        if (highpass)
        {
            state2 = (state2 + doubleGain.left * old1) + ke;
            return normaliser[i].left * x - normaliser[i].left * q;
        }
        const double gs1 = integratorGain.left * old1;
        const double a = state2 + gs1;
        state2 = (a + gs1) + ke;
        return (a - lowGain[i].left * q) + lowGain[i].left * x;
    };
    for (std::uint32_t i = 0; i < sections; ++i)
    {
        l = section (l, s1[i].left, s2[i].left, i);
        r = section (r, s1[i].right, s2[i].right, i);
    }

    if (hasFirstOrder)
    {
        const double lowLeft = (l + firstIn.left) * firstGain + firstPole * firstOut.left;
        firstIn.left = l;
        firstOut.left = lowLeft;
        l = highpass ? l - lowLeft : lowLeft;

        const double lowRight = (r + firstIn.right) * firstGain + firstPole * firstOut.right;
        firstIn.right = r;
        firstOut.right = lowRight;
        r = highpass ? r - lowRight : lowRight;
    }

    left = l;
    right = r;
}
#endif
} // namespace brantix
