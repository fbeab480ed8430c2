#pragma once

// A linear follower: moves `current` toward `target` by at most `step` per
// call. The driver recomputes `step` from the remaining distance at every
// update, which turns the linear moves into an exponential glide.
struct SlewValue
{
    float target = 0.0f;
    float current = 0.0f;
    float step = 0.0001f;

    void advance() noexcept
    {
        if (current < target)
        {
            current += step;
            if (current > target)
                current = target;
        }
        else if (current > target)
        {
            current -= step;
            if (current < target)
                current = target;
        }
    }
};
