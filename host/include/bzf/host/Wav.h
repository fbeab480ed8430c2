// WAV files: reads PCM 8/16/24/32-bit and IEEE float 32/64-bit (plain or
// WAVE_FORMAT_EXTENSIBLE), writes 32-bit float.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bzf::host {

struct AudioData
{
    double sampleRate = 48000.0;
    std::vector<std::vector<float>> channels; // all the same length

    int numChannels() const { return static_cast<int>(channels.size()); }
    std::size_t numFrames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Both throw HostError with a one-line reason; a damaged file is an error,
// never a crash.
AudioData parseWav(const std::vector<std::uint8_t>& bytes, const std::string& name = "WAV data");
AudioData readWav(const std::string& path);

std::vector<std::uint8_t> encodeWavFloat32(const AudioData& audio);
// Writes path directly; see the tool for the write-then-rename policy.
void writeWavFloat32(const std::string& path, const AudioData& audio);

// Streams 32-bit float frames to a file and fills in the sizes at the end,
// so long renders never hold their whole output in memory.
class WavFloat32Writer
{
public:
    // Throws HostError if the file cannot be created.
    WavFloat32Writer(const std::string& path, int channels, double sampleRate);
    ~WavFloat32Writer();
    WavFloat32Writer(const WavFloat32Writer&) = delete;
    WavFloat32Writer& operator=(const WavFloat32Writer&) = delete;

    // The most frames a WAV file (32-bit sizes) can hold at this width.
    static std::uint64_t maxFrames(int channels);

    void write(const float* const* channels, std::size_t frames);
    // Patches the header and closes; throws HostError on any write error.
    void finish();

private:
    struct Impl;
    Impl* impl_;
};

} // namespace bzf::host
