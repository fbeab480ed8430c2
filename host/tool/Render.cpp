#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "Commands.h"
#include "TempOutput.h"
#include "bzf/host/Plugin.h"
#include "bzf/host/TestSignal.h"
#include "bzf/host/Wav.h"

namespace bzf::tool {

namespace {

constexpr long kMaxBlock = 65536;
constexpr double kProgressAboveSeconds = 10.0;
constexpr double kMinTempo = 10.0;
constexpr double kMaxTempo = 999.0;

struct Options
{
    std::string module;
    std::string in;
    std::string out;
    std::string state; // loaded before the --set edits
    long rate = 0; // 0: from the input file, else 48000
    long block = 512;
    double seconds = -1.0;
    ParameterSets sets;
    double playTempo = 0.0; // > 0: the host plays from the song start at this tempo
    int progress = -1; // -1 when stderr is a terminal
};

Options parse(const std::vector<std::string>& args)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& { return optionValue(args, i); };
        if (a == "--in")
            o.in = value();
        else if (a == "--out")
            o.out = value();
        else if (a == "--state")
            o.state = value();
        else if (a == "--rate")
            o.rate = parseInteger("--rate", value(), kMinRate, kMaxRate);
        else if (a == "--block")
            o.block = parseInteger("--block", value(), 1, kMaxBlock);
        else if (a == "--seconds")
        {
            o.seconds = parseReal("--seconds", value(), 0.0, kMaxSeconds);
            if (o.seconds <= 0.0)
                throw UsageError("bad --seconds '" + args[i] + "': must be more than 0");
        }
        else if (a == "--set")
            o.sets.push_back(parseSet(value()));
        else if (a == "--play")
            o.playTempo = parseReal("--play", value(), kMinTempo, kMaxTempo);
        else if (a == "--progress")
            o.progress = 1;
        else if (a == "--no-progress")
            o.progress = 0;
        else if (!a.empty() && a[0] == '-')
            throw UsageError("unknown option '" + a + "'");
        else if (o.module.empty())
            o.module = a;
        else
            throw UsageError("unexpected argument '" + a + "'");
    }
    if (o.module.empty())
        throw UsageError("render needs a module path");
    if (o.out.empty())
        throw UsageError("render needs --out FILE");
    return o;
}

class Progress
{
public:
    explicit Progress(bool enabled) : enabled_(enabled) {}
    void update(double fraction)
    {
        if (!enabled_)
            return;
        const int percent = static_cast<int>(fraction * 100.0);
        if (percent == last_)
            return;
        last_ = percent;
        const int width = 40;
        const int filled = percent * width / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), '.').c_str(), percent);
        std::fflush(stderr);
    }
    void finish()
    {
        if (enabled_ && last_ >= 0)
            std::fputc('\n', stderr);
    }

private:
    bool enabled_;
    int last_ = -1;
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
            throw host::HostError("input '" + o.in + "' has an unsupported sample rate");
        rate = input.sampleRate;
    }
    const double seconds = o.seconds > 0.0 ? o.seconds
                         : !o.in.empty()   ? static_cast<double>(input.numFrames()) / rate
                                           : kDefaultSeconds;
    const auto totalFrames = static_cast<std::size_t>(
        o.seconds > 0.0 || o.in.empty() ? std::llround(seconds * rate) : static_cast<long long>(input.numFrames()));
    if (totalFrames == 0)
        throw host::HostError("nothing to render: the input is empty");
    // Without an input file the signal is generated as the render goes.
    std::optional<host::TestSignal> testSignal;
    if (o.in.empty())
        testSignal.emplace(rate, totalFrames);

    TempOutput temp(o.out);

    const int block = static_cast<int>(o.block);
    auto plugin = host::Plugin::load(o.module, rate, block);
    plugin->open();
    plugin->setSampleRate(rate);
    plugin->setBlockSize(block);

    const int numOut = plugin->numOutputs();
    if (numOut <= 0)
        throw host::HostError("module '" + o.module + "' has no audio outputs");
    if (totalFrames > host::WavFloat32Writer::maxFrames(numOut))
        throw UsageError("cannot render " + std::to_string(seconds) + " s: a WAV file of " + std::to_string(numOut)
                         + " channels holds at most "
                         + std::to_string(static_cast<long long>(host::WavFloat32Writer::maxFrames(numOut) / rate))
                         + " s at this rate");

    if (!o.state.empty())
        loadState(*plugin, o.state);
    applySets(*plugin, o.sets);
    if (o.playTempo > 0.0)
    {
        host::Transport t;
        t.playing = true;
        t.tempo = o.playTempo;
        plugin->host().setTransport(t);
    }

    plugin->mainsOn();
    plugin->startProcess();
    // Read after resuming: some plug-ins settle their layout only then.
    const int numIn = plugin->numInputs();

    host::WavFloat32Writer writer(temp.path(), numOut, rate);

    // A mono file feeds a stereo input pair; otherwise channel i feeds input i
    // and inputs beyond the file's channels (side-chains) get silence.
    const auto blockFrames = static_cast<std::size_t>(block);
    std::vector<std::vector<float>> inBuffers(static_cast<std::size_t>(std::max(numIn, 2)),
                                              std::vector<float>(blockFrames));
    std::vector<std::vector<float>> outBuffers(static_cast<std::size_t>(numOut), std::vector<float>(blockFrames));
    std::vector<float*> inPtrs, outPtrs;
    for (auto& b : inBuffers)
        inPtrs.push_back(b.data());
    for (auto& b : outBuffers)
        outPtrs.push_back(b.data());

    const bool showProgress = o.progress == 1
        || (o.progress == -1 && seconds > kProgressAboveSeconds && isatty(2));
    Progress progress(showProgress);
    std::size_t nonFinite = 0;

    for (std::size_t pos = 0; pos < totalFrames; pos += blockFrames)
    {
        const std::size_t n = std::min(blockFrames, totalFrames - pos);
        if (testSignal)
        {
            testSignal->render(inBuffers[0].data(), inBuffers[1].data(), n);
            for (std::size_t c = 2; c < inBuffers.size(); ++c)
                std::fill_n(inBuffers[c].begin(), n, 0.0f);
        }
        else
        {
            for (int c = 0; c < numIn; ++c)
            {
                const int source = input.numChannels() == 1 && c < 2 ? 0 : c;
                float* dst = inBuffers[static_cast<std::size_t>(c)].data();
                for (std::size_t f = 0; f < n; ++f)
                {
                    const std::size_t at = pos + f;
                    dst[f] = source < input.numChannels() && at < input.numFrames()
                           ? input.channels[static_cast<std::size_t>(source)][at]
                           : 0.0f;
                }
            }
        }
        for (auto& b : outBuffers)
            std::fill(b.begin(), b.end(), 0.0f);

        plugin->processReplacing(inPtrs.data(), outPtrs.data(), static_cast<int>(n));

        for (const auto& b : outBuffers)
            for (std::size_t f = 0; f < n; ++f)
                nonFinite += std::isfinite(b[f]) ? 0 : 1;
        writer.write(outPtrs.data(), n);
        progress.update(static_cast<double>(pos + n) / static_cast<double>(totalFrames));
    }
    progress.finish();

    const double processSeconds = plugin->processSeconds();
    plugin->mainsOff();
    plugin->close();
    plugin.reset();

    writer.finish();
    temp.commit();

    const double audioSeconds = static_cast<double>(totalFrames) / rate;
    if (nonFinite > 0)
        std::fprintf(stderr, "bzf-vsthost: warning: %zu output samples were NaN or infinite\n", nonFinite);
    std::printf("rendered %.3f s of audio (%zu frames, %d in / %d out, %.0f Hz, block %d) to %s\n", audioSeconds,
                totalFrames, numIn, numOut, rate, block, o.out.c_str());
    std::printf("processing time %.6f s, real-time factor %.6f (%.1fx faster than real time)\n", processSeconds,
                processSeconds / audioSeconds, processSeconds > 0.0 ? audioSeconds / processSeconds : 0.0);
    return 0;
}

} // namespace bzf::tool
