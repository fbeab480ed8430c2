#pragma once

namespace brantix
{

// A linear follower: moves `current` toward `target` by at most `step` per
// call. The engine recomputes `step` from the remaining distance at every
// update, which turns the linear moves into an exponential glide.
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
} // namespace brantix
