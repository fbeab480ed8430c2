#pragma once

#include "engine/SlewValue.h"

#include <array>
#include <cmath>

namespace brantix
{
// The four glides toward the filter targets: highpass and lowpass cutoff
// positions, highpass and lowpass resonance. At every update each step is
// derived from the distance left to the previous target, which turns the
// linear follower into an exponential glide. Audio thread only.
class Glides
{
public:
    enum Target
    {
        hpFreq,
        lpFreq,
        hpReso,
        lpReso
    };

    // New targets, each limited to 0..1 (NaN lands on 0), reached in about
    // `seconds` at `frameRate` updates a second.
    void retarget (const std::array<float, 4>& targets, float seconds, float frameRate) noexcept
    {
        for (auto& glide : glides)
            glide.step = frameRate > 0.0f ? std::abs (glide.target - glide.current) / (frameRate * seconds) : 1.0e20f;
        for (size_t i = 0; i < glides.size(); ++i)
            glides[i].target = clampUnit (targets[i]);
    }

    // Every glide stands at its target: a fresh start has nothing to glide from.
    void jumpToTargets() noexcept
    {
        for (auto& glide : glides)
            glide.current = glide.target;
    }

    // One step of glide `which`; returns where it is now.
    float advance (Target which) noexcept
    {
        auto& glide = glides[(size_t) which];
        glide.advance();
        return glide.current;
    }

    // Every glide is this close to its target: the cutoffs within
    // `freqDistance`, the resonances within `resoDistance`.
    bool arrived (float freqDistance, float resoDistance) const noexcept
    {
        const auto near = [] (const SlewValue& g, float distance) { return ! (std::abs (g.target - g.current) > distance); };
        return near (glides[hpFreq], freqDistance) && near (glides[lpFreq], freqDistance)
            && near (glides[hpReso], resoDistance) && near (glides[lpReso], resoDistance);
    }

    float target (Target which) const noexcept { return glides[(size_t) which].target; }
    float current (Target which) const noexcept { return glides[(size_t) which].current; }

private:
    // NaN lands on 0.
    static float clampUnit (float x) noexcept
    {
        if (! (x > 0.0f))
            return 0.0f;
        return x < 1.0f ? x : 1.0f;
    }

    std::array<SlewValue, 4> glides {};
};
} // namespace brantix
