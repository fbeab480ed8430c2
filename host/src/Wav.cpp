/*
 * Reads WAV files of integer PCM or IEEE float into per-channel float arrays, and writes 32-bit
 * float WAV files either whole or as a stream. parseWav walks the RIFF chunks against the real
 * byte count, takes the first fmt and the first data chunk, and validates format, sample size,
 * channels, rate and block alignment. It then converts each sample through sampleAt. The writers
 * share floatHeader, checkFormat and appendFrames. encodeWavFloat32 builds the whole file in
 * memory. WavFloat32Writer writes a zero-frame header on open, appends interleaved frames on each
 * write, and needs finish to seek back and rewrite the header with the final counts.
 */
#include "bzf/host/Wav.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "bzf/host/Module.h"

namespace bzf::host {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Tail shared by the KSDATAFORMAT_SUBTYPE_* GUIDs; the first two bytes are
// the plain format tag.
constexpr std::uint8_t kSubFormatTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t u32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
         | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Appends the low two bytes, least significant first. It takes a 32-bit value so callers can pass
// sums and products without casts; higher bits are dropped.
void put16(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}

void put32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

// Writes exactly four characters with no terminator.
void putId(std::vector<std::uint8_t>& v, const char* id)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<std::uint8_t>(id[i]));
}

// Converts one little-endian sample to a float around -1..1. Floats are bit-copied and doubles
// narrowed. 8-bit PCM is unsigned with 128 as zero. Wider integers are signed and divided by
// 2^(bits-1), so 16-bit 0xC000 is -16384, giving -0.5. The default branch serves 32-bit PCM, the
// only other size parseWav admits.
float sampleAt(const std::uint8_t* p, std::uint16_t format, int bytes)
{
    if (format == kFormatFloat)
    {
        if (bytes == 4)
        {
            std::uint32_t bits = u32(p);
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        std::uint64_t bits = static_cast<std::uint64_t>(u32(p)) | (static_cast<std::uint64_t>(u32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &bits, 8);
        return static_cast<float>(d);
    }
    switch (bytes)
    {
        case 1: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 2: return static_cast<std::int16_t>(u16(p)) / 32768.0f;
        case 3:
        {
            // Sign-extend the 24-bit value through the top of a 32-bit word.
            const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8
                                                             | static_cast<std::uint32_t>(p[1]) << 16
                                                             | static_cast<std::uint32_t>(p[2]) << 24) >> 8;
            // For example, bytes 00 00 80 become 0x80000000, shifted to -8388608, which gives
            // -1.0.
            return static_cast<float>(v / 8388608.0);
        }
        default: return static_cast<float>(static_cast<std::int32_t>(u32(p)) / 2147483648.0);
    }
}

} // namespace

AudioData parseWav(const std::vector<std::uint8_t>& bytes, const std::string& name)
{
    // Builds rather than throws the error, so each site reads as throw fail(...) with the name
    // prefixed.
    auto fail = [&name](const std::string& why) -> HostError { return HostError(name + ": " + why); };

    const std::size_t size = bytes.size();
    if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw fail("not a WAV file (no RIFF/WAVE header)");

    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;

    // The RIFF size field is often wrong in the wild, so the chunks are walked
    // against the real file size instead.
    std::size_t pos = 12;
    // Stops when fewer than 8 bytes remain for a chunk header; a shorter tail is ignored.
    while (pos + 8 <= size)
    {
        const std::uint8_t* chunk = bytes.data() + pos;
        const std::uint32_t chunkSize = u32(chunk + 4);
        const std::size_t available = size - pos - 8;
        const bool isData = std::memcmp(chunk, "data", 4) == 0;
        // A chunk that runs past the end is an error whatever its ID; the data chunk gets a
        // message with both byte counts.
        if (chunkSize > available)
        {
            if (isData)
                throw fail("truncated: data chunk declares " + std::to_string(chunkSize) + " bytes but only "
                           + std::to_string(available) + " are present");
            throw fail("truncated or damaged chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "'");
        }
        const std::uint8_t* body = chunk + 8;

        // Only the first fmt chunk counts; a later one is skipped like any unknown chunk. The
        // fields read are the tag at 0, channels at 2, rate at 4, block alignment at 12 and bits
        // at 14.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat)
        {
            if (chunkSize < 16)
                throw fail("format chunk too short");
            format = u16(body);
            channels = u16(body + 2);
            rate = u32(body + 4);
            blockAlign = u16(body + 12);
            bits = u16(body + 14);
            // The extensible sub-format GUID starts at body + 24. Its first two bytes carry the
            // real tag and the rest must equal the shared tail, so a PCM or float sub-format
            // becomes tag 1 or 3 and passes the checks below.
            if (format == kFormatExtensible)
            {
                if (chunkSize < 40)
                    throw fail("extensible format chunk too short");
                const std::uint8_t* guid = body + 24;
                if (std::memcmp(guid + 2, kSubFormatTail, sizeof(kSubFormatTail)) != 0)
                    throw fail("unsupported extensible sub-format");
                format = u16(guid);
            }
            haveFormat = true;
        }
        else if (isData && data == nullptr)
        {
            data = body;
            dataSize = chunkSize;
        }
        // Chunk bodies are padded to an even size. A 13-byte chunk advances pos by 8 + 13 + 1 =
        // 22.
        pos += 8 + static_cast<std::size_t>(chunkSize) + (chunkSize & 1u);
    }

    if (!haveFormat)
        throw fail("no format chunk");
    if (data == nullptr)
        throw fail("no data chunk");
    if (format != kFormatPcm && format != kFormatFloat)
        throw fail("unsupported sample format " + std::to_string(format) + " (only PCM and IEEE float are read)");
    const bool bitsOk = format == kFormatPcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                                             : (bits == 32 || bits == 64);
    if (!bitsOk)
        throw fail("unsupported sample size of " + std::to_string(bits) + " bits");
    if (channels == 0 || channels > 256)
        throw fail("bad channel count " + std::to_string(channels));
    if (rate == 0 || rate > 10'000'000)
        throw fail("bad sample rate " + std::to_string(rate));
    const int bytesPerSample = bits / 8;
    // Stereo 24-bit requires a block alignment of 6. Passing this check together with the channel
    // and size checks also keeps blockAlign nonzero for the division below.
    if (blockAlign != channels * bytesPerSample)
        throw fail("inconsistent block alignment " + std::to_string(blockAlign));

    // The bytes of a partial last frame are dropped. For example, 1001 data bytes with a block
    // alignment of 4 give 250 frames.
    const std::size_t frames = dataSize / blockAlign;
    AudioData audio;
    audio.sampleRate = rate;
    audio.channels.assign(channels, std::vector<float>(frames));
    for (std::size_t f = 0; f < frames; ++f)
    {
        const std::uint8_t* frame = data + f * blockAlign;
        for (int c = 0; c < channels; ++c)
            audio.channels[c][f] = sampleAt(frame + c * bytesPerSample, format, bytesPerSample);
    }
    return audio;
}

AudioData readWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw HostError("cannot open '" + path + "'");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a read failure stops here. An empty or short file reaches parseWav, which reports what
    // is missing.
    if (in.bad())
        throw HostError("cannot read '" + path + "'");
    return parseWav(bytes, path);
}

namespace {

// RIFF, fmt, fact and data headers for a float file of the given size.
std::vector<std::uint8_t> floatHeader(std::size_t channels, double sampleRate, std::uint64_t frames)
{
    const std::uint64_t dataBytes = frames * channels * 4;
    // More than two channels needs the extensible header to be read correctly.
    const bool extensible = channels > 2;
    // 18 is the 16 basic fmt bytes plus a 2-byte extension size of 0. 40 adds the 22 extension
    // bytes.
    const std::uint32_t fmtSize = extensible ? 40 : 18;
    // Counts everything after the RIFF size field: WAVE, the fmt chunk, the 4-byte fact chunk and
    // the data chunk. Stereo with 1000 frames gives 4 + 26 + 12 + 8008 = 8050.
    const std::uint64_t riffSize = 4 + (8 + fmtSize) + (8 + 4) + (8 + dataBytes);
    if (riffSize > std::numeric_limits<std::uint32_t>::max())
        throw HostError("audio too long for a WAV file");

    std::vector<std::uint8_t> v;
    putId(v, "RIFF");
    put32(v, static_cast<std::uint32_t>(riffSize));
    putId(v, "WAVE");
    putId(v, "fmt ");
    put32(v, fmtSize);
    put16(v, extensible ? kFormatExtensible : kFormatFloat);
    put16(v, static_cast<std::uint32_t>(channels));
    // The rate is rounded to the nearest whole number, so 44100.4 is written as 44100.
    const auto rate = static_cast<std::uint32_t>(sampleRate + 0.5);
    put32(v, rate);
    put32(v, rate * static_cast<std::uint32_t>(channels) * 4);
    put16(v, static_cast<std::uint32_t>(channels) * 4);
    put16(v, 32);
    if (extensible)
    {
        // Extension size 22, valid bits 32, a speaker mask, then the sub-format GUID as the float
        // tag plus the shared tail. This is the layout parseWav reads back.
        put16(v, 22);
        put16(v, 32);
        put32(v, 0); // no speaker mask
        put16(v, kFormatFloat);
        v.insert(v.end(), std::begin(kSubFormatTail), std::end(kSubFormatTail));
    }
    else
    {
        put16(v, 0);
    }
    putId(v, "fact");
    put32(v, 4);
    // The per-channel frame count. The riffSize check above already keeps it within 32 bits.
    put32(v, static_cast<std::uint32_t>(frames));
    putId(v, "data");
    put32(v, static_cast<std::uint32_t>(dataBytes));
    return v;
}

// Uses the same channel and rate limits as parseWav, so any file written here can be read back.
void checkFormat(std::size_t channels, double sampleRate)
{
    if (channels == 0 || channels > 256)
        throw HostError("cannot write a WAV file with " + std::to_string(channels) + " channels");
    if (!(sampleRate > 0.0) || sampleRate > 10'000'000.0)
        throw HostError("cannot write a WAV file at sample rate " + std::to_string(sampleRate));
}

// Interleaves frame by frame. Each float's bit pattern is stored least significant byte first,
// whatever the machine's byte order.
void appendFrames(std::vector<std::uint8_t>& v, const float* const* channels, std::size_t numChannels,
                  std::size_t offset, std::size_t frames)
{
    for (std::size_t f = offset; f < offset + frames; ++f)
        for (std::size_t c = 0; c < numChannels; ++c)
        {
            std::uint32_t bits;
            std::memcpy(&bits, &channels[c][f], 4);
            put32(v, bits);
        }
}

} // namespace

std::vector<std::uint8_t> encodeWavFloat32(const AudioData& audio)
{
    const std::size_t channels = audio.channels.size();
    const std::size_t frames = audio.numFrames();
    checkFormat(channels, audio.sampleRate);
    // appendFrames reads frames entries from every channel, so all channels must be as long as
    // numFrames.
    for (const auto& c : audio.channels)
        if (c.size() != frames)
            throw HostError("cannot write a WAV file whose channels differ in length");

    std::vector<std::uint8_t> v = floatHeader(channels, audio.sampleRate, frames);
    v.reserve(v.size() + frames * channels * 4);
    std::vector<const float*> ptrs;
    for (const auto& c : audio.channels)
        ptrs.push_back(c.data());
    appendFrames(v, ptrs.data(), channels, 0, frames);
    return v;
}

// buffer is reused across write calls so each block doesn't allocate again. frames totals what has
// been written so far, for finish.
struct WavFloat32Writer::Impl
{
    std::ofstream out;
    std::string path;
    std::size_t channels = 0;
    double sampleRate = 0.0;
    std::uint64_t frames = 0;
    std::vector<std::uint8_t> buffer;
};

// If any step fails, impl_ is deleted and the error rethrown, because the destructor never runs
// for a constructor that throws. A negative channel count is turned into 0 so checkFormat rejects
// it.
WavFloat32Writer::WavFloat32Writer(const std::string& path, int channels, double sampleRate) : impl_(new Impl())
{
    try
    {
        checkFormat(static_cast<std::size_t>(std::max(channels, 0)), sampleRate);
        impl_->path = path;
        impl_->channels = static_cast<std::size_t>(channels);
        impl_->sampleRate = sampleRate;
        impl_->out.open(path, std::ios::binary | std::ios::trunc);
        if (!impl_->out)
            throw HostError("cannot create '" + path + "'");
        // A placeholder for zero frames, which finish overwrites with the real counts.
        const auto header = floatHeader(impl_->channels, sampleRate, 0);
        impl_->out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    }
    catch (...)
    {
        delete impl_;
        throw;
    }
}

WavFloat32Writer::~WavFloat32Writer()
{
    delete impl_;
}

// The largest frame count whose data keeps the RIFF size within 32 bits. It counts the larger
// 40-byte fmt chunk, so it holds for either header. For 2 channels this is (4294967295 - 72) / 8 =
// 536870902.
std::uint64_t WavFloat32Writer::maxFrames(int channels)
{
    const std::uint64_t headerBytes = 4 + (8 + 40) + (8 + 4) + 8;
    return (std::numeric_limits<std::uint32_t>::max() - headerBytes) / (static_cast<std::uint64_t>(channels) * 4);
}

void WavFloat32Writer::write(const float* const* channels, std::size_t frames)
{
    // Checked before anything is written, so a rejected call leaves the file and the count as they
    // were.
    if (impl_->frames + frames > maxFrames(static_cast<int>(impl_->channels)))
        throw HostError("audio too long for a WAV file");
    impl_->buffer.clear();
    appendFrames(impl_->buffer, channels, impl_->channels, 0, frames);
    impl_->out.write(reinterpret_cast<const char*>(impl_->buffer.data()),
                     static_cast<std::streamsize>(impl_->buffer.size()));
    impl_->frames += frames;
    if (!impl_->out)
        throw HostError("cannot write '" + impl_->path + "'");
}

// Must be called for the file to carry correct sizes; the destructor only frees. Checking after
// close catches a failed header write as well as a failed close.
void WavFloat32Writer::finish()
{
    const auto header = floatHeader(impl_->channels, impl_->sampleRate, impl_->frames);
    impl_->out.seekp(0);
    impl_->out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    impl_->out.close();
    if (!impl_->out)
        throw HostError("cannot write '" + impl_->path + "'");
}

void writeWavFloat32(const std::string& path, const AudioData& audio)
{
    const std::vector<std::uint8_t> bytes = encodeWavFloat32(audio);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw HostError("cannot create '" + path + "'");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw HostError("cannot write '" + path + "'");
}

} // namespace bzf::host
