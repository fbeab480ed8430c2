#pragma once

#include <cmath>

namespace brantix
{

// A linear follower: moves `current` toward `target` by at most `step` per
// call. The engine recomputes `step` from the remaining distance at every
// update, which turns the linear moves into an exponential glide.
//
// A step smaller than half the spacing of floats at `current` would leave it
// where it is: at high control rates (an oversampled 192 kHz) a glide would
// stall short of its target and keep the engine updating every frame, and an
// LFO's output smoother would freeze. Such a step moves by one float instead.
struct SlewValue
{
    float target = 0.0f;
    float current = 0.0f;
    float step = 0.0001f;

    void advance() noexcept
    {
        const float t = target, s = step;
        float c = current;
        if (c < t)
        {
            const float moved = c + s;
            c = moved > t ? t : (moved == c && s > 0.0f ? std::nextafter (c, t) : moved);
        }
        else if (c > t)
        {
            const float moved = c - s;
            c = moved < t ? t : (moved == c && s > 0.0f ? std::nextafter (c, t) : moved);
        }
        current = c;
    }
};
} // namespace brantix
