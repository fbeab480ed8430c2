#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "TempOutput.h"
#include "Vst3Commands.h"
#include "Vst3Plugin.h"
#include "bzf/host/TestSignal.h"
#include "bzf/host/Wav.h"

namespace bzf::vst3 {

namespace {

// The limits of the VST2 tool, so that the same command lines mean the same.
constexpr long kMinRate = 1000;
constexpr long kMaxRate = 768000;
constexpr long kMaxBlock = 65536;
constexpr double kMaxSeconds = 24.0 * 3600.0;
constexpr double kDefaultSeconds = 4.0;
constexpr double kMinTempo = 10.0;
constexpr double kMaxTempo = 999.0;

struct Options
{
    std::string bundle;
    std::string in;
    std::string out;
    std::string state;
    long rate = 0; // 0: from the input file, else 48000
    long block = 512;
    double seconds = -1.0;
    ParameterSets sets;
    double playTempo = 0.0; // > 0: the host plays from the song start at this tempo
};

Options parse(const std::vector<std::string>& args)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& { return tool::optionValue(args, i); };
        if (a == "--in")
            o.in = value();
        else if (a == "--out")
            o.out = value();
        else if (a == "--state")
            o.state = value();
        else if (a == "--rate")
            o.rate = tool::parseInteger("--rate", value(), kMinRate, kMaxRate);
        else if (a == "--block")
            o.block = tool::parseInteger("--block", value(), 1, kMaxBlock);
        else if (a == "--seconds")
        {
            o.seconds = tool::parseReal("--seconds", value(), 0.0, kMaxSeconds);
            if (o.seconds <= 0.0)
                throw UsageError("bad --seconds '" + args[i] + "': must be more than 0");
        }
        else if (a == "--set")
            o.sets.push_back(parseSet(value()));
        else if (a == "--play")
            o.playTempo = tool::parseReal("--play", value(), kMinTempo, kMaxTempo);
        else if (!a.empty() && a[0] == '-')
            throw UsageError("unknown option '" + a + "'");
        else if (o.bundle.empty())
            o.bundle = a;
        else
            throw UsageError("unexpected argument '" + a + "'");
    }
    if (o.bundle.empty())
        throw UsageError("render needs a bundle path");
    if (o.out.empty())
        throw UsageError("render needs --out FILE");
    return o;
}

// The transport the VST2 tool gives its plug-ins: 4/4, stopped at the song
// start at 120 bpm, or playing from there at the --play tempo. Positions move
// on block by block with the same arithmetic, so both hosts report the same
// numbers at every block.
class Transport : public juce::AudioPlayHead
{
public:
    Transport(double sampleRate, double playTempo)
        : rate_(sampleRate), playing_(playTempo > 0.0), tempo_(playing_ ? playTempo : 120.0)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples(static_cast<juce::int64>(samplePos_));
        info.setTimeInSeconds(samplePos_ / rate_);
        info.setBpm(tempo_);
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature { 4, 4 });
        info.setPpqPosition(ppq_);
        // The epsilon keeps a position exactly on a bar line in that bar.
        info.setPpqPositionOfLastBarStart(std::floor(ppq_ / 4.0 + 1e-9) * 4.0);
        info.setIsPlaying(playing_);
        return info;
    }

    void advance(int frames)
    {
        if (!playing_)
            return;
        samplePos_ += frames;
        ppq_ += frames * tempo_ / (60.0 * rate_);
    }

private:
    double rate_;
    bool playing_;
    double tempo_;
    double samplePos_ = 0.0;
    double ppq_ = 0.0;
};

} // namespace

int runRender(const std::vector<std::string>& args)
{
    const Options o = parse(args);

    host::AudioData input;
    double rate = o.rate > 0 ? static_cast<double>(o.rate) : 48000.0;
    if (!o.in.empty())
    {
        input = host::readWav(o.in);
        if (o.rate > 0 && static_cast<long>(input.sampleRate) != o.rate)
            throw UsageError("input '" + o.in + "' is " + std::to_string(static_cast<long>(input.sampleRate))
                             + " Hz but --rate is " + std::to_string(o.rate) + " (no resampling is done)");
        if (input.sampleRate < kMinRate || input.sampleRate > kMaxRate)
            throw HostError("input '" + o.in + "' has an unsupported sample rate");
        rate = input.sampleRate;
    }
    const double seconds = o.seconds > 0.0 ? o.seconds
                         : !o.in.empty()   ? static_cast<double>(input.numFrames()) / rate
                                           : kDefaultSeconds;
    const auto totalFrames = static_cast<std::size_t>(
        o.seconds > 0.0 || o.in.empty() ? std::llround(seconds * rate) : static_cast<long long>(input.numFrames()));
    if (totalFrames == 0)
        throw HostError("nothing to render: the input is empty");
    std::optional<host::TestSignal> testSignal;
    if (o.in.empty())
        testSignal.emplace(rate, totalFrames);

    tool::TempOutput output(o.out);

    const int block = static_cast<int>(o.block);
    auto plugin = Vst3Plugin::load(o.bundle, rate, block);
    auto& p = plugin->instance();
    if (!o.state.empty())
        loadStateFile(*plugin, o.state);
    applySets(*plugin, o.sets);

    const int numOut = p.getTotalNumOutputChannels();
    if (numOut <= 0)
        throw HostError("module '" + o.bundle + "' has no audio outputs");
    if (totalFrames > host::WavFloat32Writer::maxFrames(numOut))
        throw UsageError("cannot render " + std::to_string(seconds) + " s: a WAV file of " + std::to_string(numOut)
                         + " channels holds at most "
                         + std::to_string(static_cast<long long>(host::WavFloat32Writer::maxFrames(numOut) / rate))
                         + " s at this rate");

    Transport transport(rate, o.playTempo);
    p.setPlayHead(&transport);
    p.prepareToPlay(rate, block);
    const int numIn = p.getTotalNumInputChannels();

    host::WavFloat32Writer writer(output.path(), numOut, rate);

    // The plug-in works in place: inputs arrive in the first channels, outputs
    // leave from them. A mono file feeds a stereo input pair.
    const auto blockFrames = static_cast<std::size_t>(block);
    const int numChannels = std::max({ numIn, numOut, 2 });
    std::vector<std::vector<float>> channels(static_cast<std::size_t>(numChannels), std::vector<float>(blockFrames));
    std::vector<float*> pointers;
    for (auto& c : channels)
        pointers.push_back(c.data());
    juce::MidiBuffer midi;

    double processSeconds = 0.0;
    std::size_t nonFinite = 0;
    for (std::size_t pos = 0; pos < totalFrames; pos += blockFrames)
    {
        const std::size_t n = std::min(blockFrames, totalFrames - pos);
        if (testSignal)
        {
            testSignal->render(channels[0].data(), channels[1].data(), n);
            for (std::size_t c = 2; c < channels.size(); ++c)
                std::fill_n(channels[c].begin(), n, 0.0f);
        }
        else
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const int source = input.numChannels() == 1 && c < 2 ? 0 : c;
                float* dst = channels[static_cast<std::size_t>(c)].data();
                for (std::size_t f = 0; f < n; ++f)
                {
                    const std::size_t at = pos + f;
                    dst[f] = c < numIn && source < input.numChannels() && at < input.numFrames()
                           ? input.channels[static_cast<std::size_t>(source)][at]
                           : 0.0f;
                }
            }
        }

        juce::AudioBuffer<float> buffer(pointers.data(), std::max(numIn, numOut), static_cast<int>(n));
        midi.clear();
        const auto start = std::chrono::steady_clock::now();
        p.processBlock(buffer, midi);
        processSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        transport.advance(static_cast<int>(n));

        for (int c = 0; c < numOut; ++c)
            for (std::size_t f = 0; f < n; ++f)
                nonFinite += std::isfinite(channels[static_cast<std::size_t>(c)][f]) ? 0u : 1u;
        writer.write(pointers.data(), n);
    }

    p.releaseResources();
    p.setPlayHead(nullptr);
    plugin.reset();

    writer.finish();
    output.commit();

    const double audioSeconds = static_cast<double>(totalFrames) / rate;
    if (nonFinite > 0)
        std::fprintf(stderr, "bzf-vst3host: warning: %zu output samples were NaN or infinite\n", nonFinite);
    std::printf("rendered %.3f s of audio (%zu frames, %d in / %d out, %.0f Hz, block %d) to %s\n", audioSeconds,
                totalFrames, numIn, numOut, rate, block, o.out.c_str());
    std::printf("processing time %.6f s, real-time factor %.6f (%.1fx faster than real time)\n", processSeconds,
                processSeconds / audioSeconds, processSeconds > 0.0 ? audioSeconds / processSeconds : 0.0);
    return 0;
}

} // namespace bzf::vst3
