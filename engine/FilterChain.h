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
BZF_ALWAYS_INLINE void FilterChain::process (double& left, double& right) noexcept
{
    switch (type)
    {
        case FilterType::grungeLadder:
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
} // namespace brantix
