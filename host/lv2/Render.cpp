// render: the same audio path and built-in signal as bzf-vsthost render, so
// the two hosts' outputs compare sample by sample.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "../tool/TempOutput.h"
#include "Tool.h"
#include "bzf/host/TestSignal.h"
#include "bzf/host/Wav.h"

namespace bzf::lv2 {

namespace {

using host::HostError;

using tool::kDefaultSeconds;
using tool::kMaxRate;
using tool::kMaxSeconds;
using tool::kMinRate;
constexpr long kMaxBlock = 65536;
constexpr double kMinTempo = 10.0;
constexpr double kMaxTempo = 999.0;

struct Options
{
    CommonOptions common;
    std::string in;
    std::string out;
    long rate = 0; // 0: from the input file, else 48000
    long block = 512;
    double seconds = -1.0;
    double playTempo = 0.0;
};

Options parse(const std::vector<std::string>& args)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        if (takeCommon(args, i, o.common))
            continue;
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& { return tool::optionValue(args, i); };
        if (a == "--in")
            o.in = value();
        else if (a == "--out")
            o.out = value();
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
        else if (a == "--play")
            o.playTempo = tool::parseReal("--play", value(), kMinTempo, kMaxTempo);
        else
            throw UsageError("unknown option '" + a + "'");
    }
    requireUri(o.common, "render");
    if (o.out.empty())
        throw UsageError("render needs --out FILE");
    return o;
}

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
    const auto totalFrames = static_cast<std::size_t>(
        o.seconds > 0.0 ? std::llround(o.seconds * rate)
        : o.in.empty()  ? std::llround(kDefaultSeconds * rate)
                        : static_cast<long long>(input.numFrames()));
    if (totalFrames == 0)
        throw HostError("nothing to render: the input is empty");
    std::optional<host::TestSignal> testSignal;
    if (o.in.empty())
        testSignal.emplace(rate, totalFrames);

    Loaded loaded = find(o.common);
    const auto sets = resolveSets(loaded.description, o.common);
    const std::uint32_t numOut = loaded.description.count(PortKind::audioOut);
    const std::uint32_t numIn = loaded.description.count(PortKind::audioIn);
    if (numOut == 0)
        throw HostError("<" + o.common.uri + "> has no audio outputs");
    if (totalFrames > host::WavFloat32Writer::maxFrames(static_cast<int>(numOut)))
        throw UsageError("cannot render that long: a WAV file of " + std::to_string(numOut)
                         + " channels holds less at this rate");
    const auto states = readStates(o.common, loaded.description);

    tool::TempOutput output(o.out);
    const auto block = static_cast<std::uint32_t>(o.block);
    instantiate(loaded, rate, block);
    Instance& instance = *loaded.instance;
    restoreStates(instance, states);
    queueSets(instance, sets);
    if (o.playTempo > 0.0)
        instance.play(o.playTempo);

    host::WavFloat32Writer writer(output.path(), static_cast<int>(numOut), rate);

    // A mono file feeds a stereo input pair; otherwise channel i feeds input
    // i, and inputs beyond the file's channels get silence.
    std::vector<std::vector<float>> inBuffers(std::max<std::size_t>(numIn, 2), std::vector<float>(block));
    std::vector<std::vector<float>> outBuffers(numOut, std::vector<float>(block));
    std::vector<const float*> inPtrs;
    std::vector<float*> outPtrs;
    for (auto& b : inBuffers)
        inPtrs.push_back(b.data());
    for (auto& b : outBuffers)
        outPtrs.push_back(b.data());

    std::size_t nonFinite = 0;
    double processSeconds = 0.0;
    for (std::size_t pos = 0; pos < totalFrames; pos += block)
    {
        const std::size_t n = std::min<std::size_t>(block, totalFrames - pos);
        if (testSignal)
        {
            testSignal->render(inBuffers[0].data(), inBuffers[1].data(), n);
            for (std::size_t c = 2; c < inBuffers.size(); ++c)
                std::fill_n(inBuffers[c].begin(), n, 0.0f);
        }
        else
        {
            for (std::size_t c = 0; c < numIn; ++c)
            {
                const std::size_t source = input.numChannels() == 1 && c < 2 ? 0 : c;
                for (std::size_t f = 0; f < n; ++f)
                {
                    const std::size_t at = pos + f;
                    inBuffers[c][f] = source < input.channels.size() && at < input.numFrames()
                                    ? input.channels[source][at]
                                    : 0.0f;
                }
            }
        }

        const auto start = std::chrono::steady_clock::now();
        instance.process(inPtrs.data(), outPtrs.data(), static_cast<std::uint32_t>(n));
        processSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        for (const auto& b : outBuffers)
            for (std::size_t f = 0; f < n; ++f)
                nonFinite += std::isfinite(b[f]) ? 0 : 1;
        writer.write(outPtrs.data(), n);
    }
    loaded.instance.reset();
    writer.finish();
    output.commit();

    const double audioSeconds = static_cast<double>(totalFrames) / rate;
    if (nonFinite > 0)
        std::fprintf(stderr, "bzf-lv2host: warning: %zu output samples were NaN or infinite\n", nonFinite);
    std::printf("rendered %.3f s of audio (%zu frames, %u in / %u out, %.0f Hz, block %u) to %s\n", audioSeconds,
                totalFrames, numIn, numOut, rate, block, o.out.c_str());
    std::printf("processing time %.6f s, real-time factor %.6f\n", processSeconds, processSeconds / audioSeconds);
    return 0;
}

} // namespace bzf::lv2
