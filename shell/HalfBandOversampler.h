#pragma once

#include <cstddef>
#include <vector>

namespace brantix
{

// Up- and downsampling by 2, 4 or 8 in stages of two, through half-band
// equiripple FIR filters designed as the framework's oversampler designs them
// at its highest quality (same coefficients, same response). Each filter runs
// at the lower of its two rates as a symmetric polyphase branch over
// contiguous samples, with no shifting of state per sample: a fraction of
// the framework's cost. The chain's delay is topped up to whole host samples
// with an integer delay at the top rate, which keeps the phase linear.
//
// prepare() allocates; process calls and reset() never do.
class HalfBandOversampler
{
public:
    // stages: 1, 2 or 3 (2x, 4x, 8x).
    explicit HalfBandOversampler (int stages);

    // For blocks of up to maxFrames host frames and up to maxChannels channels.
    void prepare (int maxChannels, int maxFrames);
    // Clears every filter's history.
    void reset() noexcept;

    int factor() const noexcept { return 1 << (int) stages.size(); }
    // Whole host samples from input to output.
    int latency() const noexcept { return latencyFrames; }

    // Upsamples `numFrames` frames of each channel; returns the channels at
    // the top rate (factor() * numFrames frames each), valid until the next call.
    float* const* up (const float* const* input, int numChannels, int numFrames) noexcept;
    // Downsamples the top-rate channels that up() returned into `output`.
    void down (float* const* output, int numChannels, int numFrames) noexcept;

private:
    // A symmetric FIR over taps.size() samples: out[i] = sum of taps[j] * in[i - j].
    struct Branch
    {
        std::vector<float> taps;
        int length() const noexcept { return (int) taps.size(); }
    };

    struct Stage
    {
        Branch upEven, downEven;
        float upCentre = 0.0f, downCentre = 0.0f;
        int upCentreDelay = 0, downCentreDelay = 0;  // in low-rate samples
        // Per channel: history before the block, then the block (low rate).
        std::vector<std::vector<float>> upLine, downEvenLine, downOddLine;
        std::vector<std::vector<float>> output;  // the higher rate, for up()
    };

    static void runBranch (const Branch& branch, const float* in, float* out, int n) noexcept;

    std::vector<Stage> stages;
    int latencyFrames = 0;
    int topDelay = 0;  // top-rate samples added so that the latency is whole
    std::vector<std::vector<float>> delayLine;
    std::vector<float*> topChannels;
    std::vector<float> scratch;
    int preparedChannels = 0, preparedFrames = 0;
};

} // namespace brantix
