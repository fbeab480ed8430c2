#pragma once

#include "engine/ButterworthFilter.h"
#include "engine/DcBlocker.h"
#include "engine/FastMath.h"
#include "engine/GrungeLadder.h"
#include "engine/Modes.h"
#include "engine/ResonancePeak.h"

#include <cmath>
#include <cstdint>

// The chain is large enough that the compiler would call it instead of
// inlining it, and the frame would then go through memory at each call.
#if defined(__GNUC__) || defined(__clang__)
    #define BZF_ALWAYS_INLINE inline __attribute__ ((always_inline))
#else
    #define BZF_ALWAYS_INLINE inline
#endif

namespace brantix
{
// Everything one frame goes through: the type and slopes in use, the
// resonance amounts and the filter objects of both types. A plain value, so a
// copy (made when a switch starts a crossfade) can go on running the old
// settings next to the new ones without any allocation.
struct FilterChain
{
    // Below this a resonance peak is neither designed nor injected.
    static constexpr float noAmount = 1.0e-7f;

    FilterType type = FilterType::butterworth;
    std::int32_t hpOrder = 0;
    std::int32_t lpOrder = 0;
    float hpPeakAmount = 0.0f;
    float lpPeakAmount = 0.0f;

    ButterworthFilter hpFilter, lpFilter;
    ResonancePeak hpPeak, lpPeak;
    GrungeLadder hpLadder, lpLadder;

    // What the limiters and the ladders' distortion add, without its offset.
    DcBlocker hpBandBlocker, lpBandBlocker, ladderBlocker;

    void process (double& left, double& right) noexcept;
    void processLadders (double& left, double& right) noexcept;

#if BZF_TWO_LANES
    // One frame with both channels in the two lanes.
    __m128d processLanes (__m128d x) noexcept;

    // The Butterworth type's resonance between the two filters: each side's
    // band injected, or its offset blocker ringing out.
    BZF_ALWAYS_INLINE __m128d resonateLanes (__m128d x) noexcept
    {
        if (hpPeakAmount > noAmount && hpOrder > 0)
            x = _mm_add_pd (x, limited (hpPeak.boostLanes (x, hpPeakAmount), hpBandBlocker));
        else if (! hpBandBlocker.isAtRest())
            x = _mm_add_pd (x, hpBandBlocker.ringOutLanes());

        if (lpPeakAmount > noAmount && lpOrder > 0)
            x = _mm_add_pd (x, limited (lpPeak.boostLanes (x, lpPeakAmount), lpBandBlocker));
        else if (! lpBandBlocker.isAtRest())
            x = _mm_add_pd (x, lpBandBlocker.ringOutLanes());
        return x;
    }

    // The boosted band through a sine limiter: the resonance never adds more
    // than +-1. The limiter's offset is taken out before the band is added.
    static __m128d limited (__m128d boost, DcBlocker& blocker) noexcept
    {
        static constexpr auto limits = fast::detail::lanesOf<2> ({ -1.5707963267948966, 1.5707963267948966 });
        using fast::Pair;
        const Pair within = Pair::max (Pair::load (limits[0]), Pair::min (Pair { boost }, Pair::load (limits[1])));
        return blocker.processLanes (fast::limiterSin (within).v);
    }
#endif

    // The boosted band alone (peak output minus its input) through a sine
    // limiter, both channels at once: the resonance never adds more than +-1.
    // The limiter's offset is taken out before the band is added.
    static void injectBand (double& left, double& right, double peakedLeft, double peakedRight, float amount,
                            DcBlocker& blocker) noexcept
    {
        constexpr double halfPi = 1.5707963267948966;
        using fast::Pair;
        const Pair x = (Pair::of (peakedLeft, peakedRight) - Pair::of (left, right)) * Pair::both ((double) amount);
        const Pair band = fast::limiterSin (Pair::max (Pair::both (-halfPi), Pair::min (x, Pair::both (halfPi))));
        double bandLeft = band.first(), bandRight = band.second();
        blocker.process (bandLeft, bandRight);
        left += bandLeft;
        right += bandRight;
    }

    // A band no longer injected: its blocker rings out the offset it was
    // taking away, so the band fades instead of stepping.
    static void ringOut (double& left, double& right, DcBlocker& blocker) noexcept
    {
        if (blocker.isAtRest())
            return;
        double bandLeft, bandRight;
        blocker.ringOut (bandLeft, bandRight);
        left += bandLeft;
        right += bandRight;
    }
};

// Inline: the driver keeps the frame in registers through the whole chain.
#if BZF_TWO_LANES
BZF_ALWAYS_INLINE void FilterChain::process (double& left, double& right) noexcept
{
    const __m128d y = processLanes (_mm_set_pd (right, left));
    _mm_storel_pd (&left, y);
    _mm_storeh_pd (&right, y);
}

BZF_ALWAYS_INLINE __m128d FilterChain::processLanes (__m128d x) noexcept
{
    switch (type)
    {
        case FilterType::grungeLadder:
        {
            double left = _mm_cvtsd_f64 (x), right = _mm_cvtsd_f64 (_mm_unpackhi_pd (x, x));
            processLadders (left, right);
            return _mm_set_pd (right, left);
        }
        case FilterType::butterworth:
            return lpFilter.processLanes (resonateLanes (hpFilter.processLanes (x)));
        case FilterType::passThrough:
            break;
    }
    return x;
}
#endif

BZF_ALWAYS_INLINE void FilterChain::processLadders (double& left, double& right) noexcept
{
    // The ladders distort; their offset is taken out. Through a
    // highpass ladder no offset passes at all; through the lowpass
    // alone the input's own passes, and only what the ladder changed
    // is blocked.
    const double dryLeft = left, dryRight = right;
    hpLadder.process (left, right);
    lpLadder.process (left, right);
    if (hpOrder > 0)
    {
        ladderBlocker.process (left, right);
    }
    else
    {
        double changeLeft = left - dryLeft, changeRight = right - dryRight;
        ladderBlocker.process (changeLeft, changeRight);
        left = dryLeft + changeLeft;
        right = dryRight + changeRight;
    }
}

#if ! BZF_TWO_LANES
BZF_ALWAYS_INLINE void FilterChain::process (double& left, double& right) noexcept
{
    switch (type)
    {
        case FilterType::grungeLadder:
        {
            processLadders (left, right);
            break;
        }

        case FilterType::butterworth:
            hpFilter.process (left, right);

            if (hpPeakAmount > noAmount && hpOrder > 0)
            {
                double peakedLeft = left, peakedRight = right;
                hpPeak.process (peakedLeft, peakedRight);
                injectBand (left, right, peakedLeft, peakedRight, hpPeakAmount, hpBandBlocker);
            }
            else
            {
                ringOut (left, right, hpBandBlocker);
            }

            if (lpPeakAmount > noAmount && lpOrder > 0)
            {
                double peakedLeft = left, peakedRight = right;
                lpPeak.process (peakedLeft, peakedRight);
                injectBand (left, right, peakedLeft, peakedRight, lpPeakAmount, lpBandBlocker);
            }
            else
            {
                ringOut (left, right, lpBandBlocker);
            }

            lpFilter.process (left, right);
            break;

        case FilterType::passThrough:
            break;
    }
}
#endif
} // namespace brantix
