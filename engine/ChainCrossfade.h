#pragma once

#include "engine/FilterChain.h"

namespace brantix
{
// A switch of slope or filter type changes the whole chain at once, which
// clicks. The crossfade keeps a copy of the chain as it was before the switch,
// runs it on the same input for a short while and blends its output into the
// new chain's with equal-gain weights that follow a smooth S-curve. Only one
// fade runs at a time: the driver holds a further switch back until the
// running fade has finished, so fades never pile up and at most two chains
// run in a frame.
class ChainCrossfade
{
public:
    static constexpr double fadeSeconds = 0.01;

    bool isActive() const noexcept { return remaining > 0; }

    // Starts fading out `outgoing` (copied; no allocation) over 10 ms at the
    // given frame rate.
    void start (const FilterChain& outgoing, double frameRate) noexcept
    {
        old = outgoing;
        const double frames = frameRate * fadeSeconds;
        length = frames >= 1.0 ? (frames < 1.0e6 ? (int) frames : 1000000) : 1;
        remaining = length;
    }

    // Runs the old chain on the frame's input and blends its output into the
    // new chain's output (left, right).
    void process (double inputLeft, double inputRight, double& left, double& right) noexcept
    {
        if (remaining <= 0)
            return;

        --remaining;
        if (remaining == 0)
            return;  // the last frame of the fade is the new chain alone

        double oldLeft = inputLeft, oldRight = inputRight;
        old.process (oldLeft, oldRight);
        const double t = (double) (length - remaining) / (double) length;
        const double in = t * t * (3.0 - 2.0 * t);
        const double out = 1.0 - in;
        left = left * in + oldLeft * out;
        right = right * in + oldRight * out;
    }

private:
    FilterChain old;
    int length = 0;
    int remaining = 0;
};
} // namespace brantix
