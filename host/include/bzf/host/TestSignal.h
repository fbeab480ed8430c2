// The built-in render source: a deterministic stereo saw chord plus noise,
// bright enough that any filter on it is plainly audible.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bzf/host/Wav.h"

namespace bzf::host {

inline constexpr double kTestSignalPeak = 0.25; // -12 dBFS

// Generates the signal block by block, so renders of any length stay small.
class TestSignal
{
public:
    TestSignal(double sampleRate, std::size_t totalFrames);

    // The next frames of both channels; silence once totalFrames are out.
    void render(float* left, float* right, std::size_t frames);

private:
    double next(int channel);

    double sampleRate_;
    std::size_t total_;
    std::size_t position_ = 0;
    double phase_[2][5];
    std::uint32_t noise_[2];
    double gain_ = 1.0;
};

AudioData makeTestSignal(double sampleRate, double seconds);

} // namespace bzf::host
