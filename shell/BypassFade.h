#pragma once

#include "engine/Relaxed.h"

#include <cstdint>

namespace brantix
{
// Hides a host's bypass switch: the processed and the unprocessed signal are
// blended over 10 ms along the S-curve (equal gain) that the engine's slope
// switches use, from the first frame of the block in which the host switches.
// A switch back during a fade turns it round where it stands. The processor
// keeps its engine running while bypassed, so leaving bypass finds the filters
// already following the input. Audio thread, but for `reset`; no allocation.
class BypassFade
{
public:
    static constexpr double fadeSeconds = 0.01;

    // The next block takes the host's state at once: after a prepare there is
    // nothing heard yet to fade from. Any thread.
    void reset() noexcept { fresh.store (true); }

    // The state the host asks for in the coming block, at `rate` Hz.
    void setBypassed (bool bypassed, double rate) noexcept
    {
        const double frames = (rate > 0.0 ? rate : 44100.0) * fadeSeconds;
        const int newLength = frames >= 1.0 ? (frames < 1.0e6 ? (int) frames : 1000000) : 1;
        if (newLength != length)
        {
            // A new rate keeps the fade's share, not its frame count.
            position = (int) ((std::int64_t) position * newLength / length);
            length = newLength;
        }
        target = bypassed ? 0 : length;
        if (fresh.load())
        {
            fresh.store (false);
            position = target;
        }
    }

    // The processed signal alone: nothing to blend.
    bool wetOnly() const noexcept { return position == length && target == length; }

    // Blends `dry` into `wet` (both `numChannels` channels of `numFrames`
    // frames), moving the fade a frame at a time.
    void blend (float* const* wet, const float* const* dry, int numChannels, int numFrames) noexcept
    {
        for (int i = 0; i < numFrames; ++i)
        {
            if (position < target)
                ++position;
            else if (position > target)
                --position;

            if (position == length)
                continue;
            if (position == 0)
            {
                for (int ch = 0; ch < numChannels; ++ch)
                    wet[ch][i] = dry[ch][i];
                continue;
            }
            const float t = (float) position / (float) length;
            const float in = t * t * (3.0f - 2.0f * t);
            for (int ch = 0; ch < numChannels; ++ch)
                wet[ch][i] = dry[ch][i] + in * (wet[ch][i] - dry[ch][i]);
        }
    }

private:
    int length = 441;    // frames of a whole fade
    int position = 441;  // 0: dry alone .. length: processed alone
    int target = 441;
    Relaxed<bool> fresh { true };
};
} // namespace brantix
