// WAV reading and writing, including files damaged in the ways real ones are.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "bzf/host/Module.h"
#include "bzf/host/Wav.h"

using bzf::host::AudioData;
using bzf::host::HostError;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low n bytes of v, least significant first, the order in which WAV fields are stored.
void put(Bytes& b, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putId(Bytes& b, const char* id)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(id[i]));
}

// A WAV file built by hand, independent of the writer under test.
Bytes wavFile(std::uint16_t format, int channels, int bits, const Bytes& samples, bool extensible = false,
              std::uint32_t rate = 44100)
{
    Bytes fmt;
    // 0xFFFE marks the extensible form; the real format code then moves into the sub-format below.
    put(fmt, extensible ? 0xFFFE : format, 2);
    put(fmt, static_cast<std::uint32_t>(channels), 2);
    put(fmt, rate, 4);
    // Byte rate and block alignment follow from the other fields: stereo 16-bit at 44100 Hz gives
    // a block of 4 and 176400 bytes per second.
    put(fmt, rate * static_cast<std::uint32_t>(channels * bits / 8), 4);
    put(fmt, static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(fmt, static_cast<std::uint32_t>(bits), 2);
    if (extensible)
    {
        // 22 counts the extension that follows: 2 bytes of valid bits, 4 of channel mask and the
        // 16-byte sub-format, whose first two bytes are the format code and the rest the fixed
        // tail.
        put(fmt, 22, 2);
        put(fmt, static_cast<std::uint32_t>(bits), 2);
        put(fmt, 3, 4);
        put(fmt, format, 2);
        const std::uint8_t tail[] = { 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71 };
        fmt.insert(fmt.end(), std::begin(tail), std::end(tail));
    }
    Bytes b;
    putId(b, "RIFF");
    put(b, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + samples.size()), 4);
    putId(b, "WAVE");
    // An odd-sized chunk before the format exercises the pad byte.
    putId(b, "LIST");
    // Size 3 plus a zero pad byte makes the chunk 12 bytes, so the fmt chunk begins at offset 24.
    put(b, 3, 4);
    b.insert(b.end(), { 'a', 'b', 'c', 0 });
    putId(b, "fmt ");
    put(b, static_cast<std::uint32_t>(fmt.size()), 4);
    b.insert(b.end(), fmt.begin(), fmt.end());
    putId(b, "data");
    put(b, static_cast<std::uint32_t>(samples.size()), 4);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

Bytes floatBytes(std::initializer_list<float> values)
{
    Bytes b;
    for (float f : values)
    {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        put(b, u, 4);
    }
    return b;
}

Bytes doubleBytes(std::initializer_list<double> values)
{
    Bytes b;
    for (double d : values)
    {
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        // Low word first, so the eight bytes are little-endian.
        put(b, static_cast<std::uint32_t>(u), 4);
        put(b, static_cast<std::uint32_t>(u >> 32), 4);
    }
    return b;
}

} // namespace

// Every format must decode to the same four samples. Integer formats allow 1e-6 for rounding,
// while float samples must match exactly.
TEST(Wav, ReadsEverySupportedSampleFormat)
{
    // Each file holds two stereo frames: (-1, 0.5) then (~0, -0.25).
    const struct
    {
        const char* what;
        Bytes file;
        float tolerance;
    } cases[] = {
        { "pcm 8", wavFile(1, 2, 8, { 0x00, 0xC0, 0x80, 0x60 }), 1e-6f },
        { "pcm 16", wavFile(1, 2, 16, { 0x00, 0x80, 0x00, 0x40, 0x00, 0x00, 0x00, 0xE0 }), 1e-6f },
        { "pcm 24", wavFile(1, 2, 24, { 0, 0, 0x80, 0, 0, 0x40, 0, 0, 0, 0, 0, 0xE0 }), 1e-6f },
        { "pcm 32", wavFile(1, 2, 32, { 0, 0, 0, 0x80, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0xE0 }), 1e-6f },
        { "float 32", wavFile(3, 2, 32, floatBytes({ -1.0f, 0.5f, 0.0f, -0.25f })), 0.0f },
        { "float 64", wavFile(3, 2, 64, doubleBytes({ -1.0, 0.5, 0.0, -0.25 })), 0.0f },
        { "extensible pcm 24", wavFile(1, 2, 24, { 0, 0, 0x80, 0, 0, 0x40, 0, 0, 0, 0, 0, 0xE0 }, true), 1e-6f },
        { "extensible float", wavFile(3, 2, 32, floatBytes({ -1.0f, 0.5f, 0.0f, -0.25f }), true), 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // parseWav takes the bytes directly, so no file is written.
        const AudioData a = bzf::host::parseWav(c.file);
        ASSERT_EQ(a.numChannels(), 2);
        ASSERT_EQ(a.numFrames(), 2u);
        EXPECT_EQ(a.sampleRate, 44100.0);
        EXPECT_NEAR(a.channels[0][0], -1.0f, c.tolerance);
        EXPECT_NEAR(a.channels[1][0], 0.5f, c.tolerance);
        EXPECT_NEAR(a.channels[0][1], 0.0f, c.tolerance);
        EXPECT_NEAR(a.channels[1][1], -0.25f, c.tolerance);
    }
}

TEST(Wav, Float32RoundTripIsExact)
{
    bzf::test::TempDir dir;
    for (int channels : { 1, 2, 3 })
    {
        SCOPED_TRACE(channels);
        AudioData a;
        a.sampleRate = 96000.0;
        a.channels.assign(static_cast<std::size_t>(channels), std::vector<float>(1001));
        for (int c = 0; c < channels; ++c)
            for (std::size_t f = 0; f < 1001; ++f)
                a.channels[static_cast<std::size_t>(c)][f] = static_cast<float>((f * 37 + static_cast<std::size_t>(c) * 11) % 200) / 99.0f - 1.0f;
        a.channels[0][5] = 1e-30f; // denormal-sized values survive too
        a.channels[0][6] = 4.5f;   // and values past full scale

        const std::string path = dir.file("rt" + std::to_string(channels) + ".wav");
        bzf::host::writeWavFloat32(path, a);
        const AudioData b = bzf::host::readWav(path);
        EXPECT_EQ(b.sampleRate, 96000.0);
        EXPECT_EQ(b.channels, a.channels);

        // Streamed in uneven blocks, the file must come out byte for byte the same.
        const std::string streamed = dir.file("st" + std::to_string(channels) + ".wav");
        {
            bzf::host::WavFloat32Writer writer(streamed, channels, 96000.0);
            // Blocks of 300 give 300, 300 and 300 frames, then a final 101.
            for (std::size_t pos = 0; pos < 1001; pos += 300)
            {
                std::vector<const float*> ptrs;
                for (const auto& ch : a.channels)
                    ptrs.push_back(ch.data() + pos);
                writer.write(ptrs.data(), std::min<std::size_t>(300, 1001 - pos));
            }
            // finish runs inside the inner scope, so the writer is gone before the file is read
            // back for comparison.
            writer.finish();
        }
        EXPECT_EQ(bzf::test::readFile(streamed), bzf::test::readFile(path));
    }
}

TEST(Wav, DamagedFilesAreErrorsNotCrashes)
{
    // 64 bytes of 16-bit stereo samples make 16 frames; each case below damages a copy of this
    // file.
    const Bytes good = wavFile(1, 2, 16, Bytes(64, 0x11));
    // Within the fields at 32, the format code is at 32, channels at 34, sample rate at 36, byte
    // rate at 40, block alignment at 44 and bits at 46; the withByte cases below change these
    // bytes.
    auto withByte = [&](std::size_t at, std::uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    // Offsets in `good`: LIST chunk at 12 (12 bytes with pad), fmt at 24,
    // fields at 32..47, data header at 48, samples from 56.
    Bytes garbage(300);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 151 + 7);
    // Twelve bytes hold just RIFF, its size and WAVE; 48 bytes end right after the fmt chunk.
    Bytes onlyHeader(good.begin(), good.begin() + 12);
    Bytes fmtOnly(good.begin(), good.begin() + 48);
    Bytes hugeChunk = good;
    // Bytes 16 to 19 are the LIST chunk's size, and 0xFFFFFFFF puts the chunk's end far past the
    // end of the file.
    hugeChunk[16] = hugeChunk[17] = hugeChunk[18] = hugeChunk[19] = 0xFF;

    // In the GUID case, size - 8 - 8 - 1 skips the 8 sample bytes and the data header to reach the
    // last byte of the sub-format, which is then flipped.
    const struct
    {
        const char* what;
        Bytes file;
        const char* expected;
    } cases[] = {
        { "empty", {}, "not a WAV file" },
        { "garbage", garbage, "not a WAV file" },
        { "RIFF but not WAVE", withByte(8, 'X'), "not a WAV file" },
        { "header only", onlyHeader, "no format chunk" },
        { "no data chunk", fmtOnly, "no data chunk" },
        { "data cut short", Bytes(good.begin(), good.end() - 10), "truncated" },
        { "chunk size past the end", hugeChunk, "truncated" },
        { "zero channels", withByte(34, 0), "bad channel count" },
        { "12-bit samples", withByte(46, 12), "unsupported sample size" },
        { "block align mismatch", withByte(44, 3), "block alignment" },
        { "zero sample rate", [&] { Bytes b = good; b[36] = b[37] = b[38] = b[39] = 0; return b; }(), "bad sample rate" },
        { "ADPCM", withByte(32, 2), "unsupported sample format" },
        { "unknown extensible GUID", [] { Bytes b = wavFile(1, 2, 16, Bytes(8, 0), true); b.at(b.size() - 8 - 8 - 1) ^= 0xFF; return b; }(),
          "sub-format" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            bzf::host::parseWav(c.file, "input.wav");
            ADD_FAILURE() << "parsed without error";
        }
        catch (const HostError& e)
        {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
            // Every message must begin with the name passed to parseWav, followed by a colon and a
            // space.
            EXPECT_EQ(message.rfind("input.wav: ", 0), 0u) << message;
        }
    }
}

TEST(Wav, TruncatedFileOnDiskIsRejected)
{
    bzf::test::TempDir dir;
    AudioData a;
    // 4800 stereo float frames make 38400 data bytes; cutting the file in half leaves the data
    // chunk claiming more bytes than remain.
    a.channels.assign(2, std::vector<float>(4800, 0.25f));
    const std::string path = dir.file("cut.wav");
    bzf::host::writeWavFloat32(path, a);
    auto bytes = bzf::test::readFile(path);
    bytes.resize(bytes.size() / 2);
    bzf::test::writeFile(path, bytes);
    EXPECT_THROW(bzf::host::readWav(path), HostError);
    // A missing file is also a HostError, not an empty result.
    EXPECT_THROW(bzf::host::readWav(dir.file("absent.wav")), HostError);
}
