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

} // namespace bzf::host
