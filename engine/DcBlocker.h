#pragma once

#include "engine/ButterworthFilter.h"

#include <cmath>

namespace brantix
{
// Takes out the offset the nonlinear parts add to the signal. A limiter or a
// distorting stage fed a lopsided wave (a saw, two tones) rectifies part of
// it, and the offset it makes would otherwise reach the output: the highpass
// before them cannot remove what they add after it.
//
// The offset is the signal's slow part, followed by a second-order
// Butterworth lowpass at 1.5 Hz, and taken away. What that lowpass lets
// through at 20 Hz is under 0.6 % and in phase with the signal, so a band
// added to a dry signal keeps its share of the sum within 0.1 dB; a
// first-order highpass would turn the band's phase instead, by 3 degrees at
// 20 Hz even at 1 Hz, and move a resonant sum by 0.2 dB there.
class DcBlocker
{
public:
    static constexpr double cornerHz = 1.5;

    DcBlocker() noexcept { setRate (96000.0); }

    // The design for the frame rate; a rate that is no positive finite number
    // keeps the last one.
    void setRate (double frameRate) noexcept { offset.setup (frameRate, cornerHz, 2, false); }

#if BZF_TWO_LANES
    // One frame of both channels in the two lanes.
    __m128d processLanes (__m128d x) noexcept
    {
        resting = false;
        __m128d state1 = _mm_load_pd (&offset.s1[0].left), state2 = _mm_load_pd (&offset.s2[0].left);
        const __m128d slow = offset.sectionStep<false> (0, x, state1, state2);
        _mm_store_pd (&offset.s1[0].left, state1);
        _mm_store_pd (&offset.s2[0].left, state2);
        return _mm_sub_pd (x, slow);
    }

    // ringOut in the two lanes.
    __m128d ringOutLanes() noexcept
    {
        double left, right;
        ringOut (left, right);
        return _mm_set_pd (right, left);
    }
#endif

    // One frame of both channels, in place.
    void process (double& left, double& right) noexcept
    {
        resting = false;
        double slowLeft = left, slowRight = right;
        offset.process (slowLeft, slowRight);
        left -= slowLeft;
        right -= slowRight;
    }

    // After its input stops, the offset it was taking away comes out as a
    // slow decay: this runs it on silence and returns what it gives until it
    // is too small to hear, and then rests (0 from then on).
    void ringOut (double& left, double& right) noexcept
    {
        left = 0.0;
        right = 0.0;
        if (isAtRest())
            return;
        process (left, right);
        const auto& a = offset.s1[0];
        const auto& b = offset.s2[0];
        if (std::abs (a.left) < restLevel && std::abs (a.right) < restLevel && std::abs (b.left) < restLevel
            && std::abs (b.right) < restLevel)
        {
            offset.s1[0] = offset.s2[0] = {};
            resting = true;
        }
    }

    // Nothing held: one flag, since every idle frame asks.
    bool isAtRest() const noexcept { return resting; }

private:
    static constexpr double restLevel = 1.0e-12;

    ButterworthFilter offset;
    bool resting = true;
};
} // namespace brantix
