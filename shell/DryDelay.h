#pragma once

#include <algorithm>

namespace brantix
{
// The unprocessed input as late as the processed signal: the oversampled path
// delays its output by its latency, and a bypass fade that blended the input
// in on time would mix two copies a few milliseconds apart. Fed every block,
// so that the delayed input is there the moment a fade starts. Audio thread;
// no allocation.
class DryDelay
{
public:
    static constexpr int maxChannels = 8;  // channels beyond keep the processed signal
    static constexpr int capacity = 256;   // host samples; the longest latency is well below

    void setDelay (int samples) noexcept { delay = std::clamp (samples, 0, capacity - 1); }
    int currentDelay() const noexcept { return delay; }

    // Takes `numFrames` frames of `input` and, when `delayed` is given, writes
    // the frames `delay` samples older into it (the input itself at delay 0).
    void push (const float* const* input, int numChannels, int numFrames, float* const* delayed = nullptr) noexcept
    {
        const int channels = std::min (numChannels, maxChannels);
        for (int i = 0; i < numFrames; ++i)
        {
            const int from = (write + capacity - delay) % capacity;
            for (int ch = 0; ch < channels; ++ch)
            {
                history[ch][write] = input[ch][i];
                if (delayed != nullptr)
                    delayed[ch][i] = history[ch][from];
            }
            write = (write + 1) % capacity;
        }
    }

    void clear() noexcept
    {
        for (auto& channel : history)
            std::fill (std::begin (channel), std::end (channel), 0.0f);
    }

private:
    float history[maxChannels][capacity] {};
    int write = 0;
    int delay = 0;
};
} // namespace brantix
