#pragma once

#include "engine/Relaxed.h"

// A linear follower: moves `current` toward `target` by at most `step` per
// call. The driver recomputes `step` from the remaining distance at every
// update, which turns the linear moves into an exponential glide.
// Storage is float, or Relaxed<float> where the editor reads the follower.
template <typename Storage>
struct BasicSlewValue
{
    Storage target { 0.0f };
    Storage current { 0.0f };
    Storage step { 0.0001f };

    void advance() noexcept
    {
        const float t = target, s = step;
        float c = current;
        if (c < t)
        {
            c += s;
            if (c > t)
                c = t;
        }
        else if (c > t)
        {
            c -= s;
            if (c < t)
                c = t;
        }
        current = c;
    }
};

using SlewValue = BasicSlewValue<float>;
using SharedSlewValue = BasicSlewValue<Relaxed<float>>;
