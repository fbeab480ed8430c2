/*
 * Renders audio through a plug-in into a 32-bit float WAV, given the module, the render options,
 * an optional state file and --set edits. RenderSource fixes the rate and length, the plug-in is
 * loaded and set up, state and edits are applied, then frames are processed block by block, each
 * block cut short before a bypass switch so every switch lands on a block start. Output goes to a
 * temporary path committed only after the writer finishes, and a summary with timing and latency
 * is printed last.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "Commands.h"
#include "RenderSource.h"
#include "TempOutput.h"
#include "bzf/host/Plugin.h"
#include "bzf/host/Wav.h"

namespace bzf::tool {

namespace {

constexpr double kProgressAboveSeconds = 10.0;

struct Options
{
    std::string module;
    RenderOptions render;
    std::string state; // loaded before the --set edits
    ParameterSets sets;
    int progress = -1; // -1 when stderr is a terminal
};

// Render options are offered to takeRenderOption first; anything it does not take is a tool
// option, an unknown dash option (an error), or the single positional module path, and a second
// positional argument is an error.
Options parse(const std::vector<std::string>& args)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        if (takeRenderOption(args, i, o.render))
            continue;
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& { return optionValue(args, i); };
        if (a == "--state")
            o.state = value();
        else if (a == "--set")
            o.sets.push_back(parseSet(value()));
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
    if (o.render.out.empty())
        throw UsageError("render needs --out FILE");
    return o;
}

class Progress
{
public:
    explicit Progress(bool enabled) : enabled_(enabled) {}
    // Redraws a 40-character bar only when the truncated whole percent changes: at 0.257 it shows
    // 25%, with 10 '#' and 30 '.'.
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
        // A newline is written only if a bar was drawn, so a disabled or never-updated bar leaves
        // stderr untouched.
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

    RenderSource source(o.render);
    const double rate = source.rate();
    const std::size_t totalFrames = source.totalFrames();
    const double seconds = static_cast<double>(totalFrames) / rate;

    TempOutput temp(o.render.out);

    const int block = static_cast<int>(o.render.block);
    auto plugin = host::Plugin::load(o.module, rate, block);
    plugin->open();
    plugin->setSampleRate(rate);
    plugin->setBlockSize(block);

    const int numOut = plugin->numOutputs();
    if (numOut <= 0)
        throw host::HostError("module '" + o.module + "' has no audio outputs");
    // Checked only now because the WAV size limit depends on the output channel count the plug-in
    // reports.
    source.checkFits(numOut);

    if (!o.state.empty())
        loadState(*plugin, o.state);
    applySets(*plugin, o.sets);
    if (o.render.playTempo > 0.0)
    {
        host::Transport t;
        t.playing = true;
        t.tempo = o.render.playTempo;
        plugin->host().setTransport(t);
    }

    plugin->mainsOn();
    plugin->startProcess();
    // Read after resuming: some plug-ins settle their layout only then.
    const int numIn = plugin->numInputs();

    host::WavFloat32Writer writer(temp.path(), numOut, rate);

    const auto blockFrames = static_cast<std::size_t>(block);
    // At least two input buffers exist even for a plug-in with fewer inputs, because the test
    // signal always writes channels 0 and 1.
    std::vector<std::vector<float>> inBuffers(static_cast<std::size_t>(std::max(numIn, 2)),
                                              std::vector<float>(blockFrames));
    std::vector<std::vector<float>> outBuffers(static_cast<std::size_t>(numOut), std::vector<float>(blockFrames));
    std::vector<float*> inPtrs, outPtrs;
    for (auto& b : inBuffers)
        inPtrs.push_back(b.data());
    for (auto& b : outBuffers)
        outPtrs.push_back(b.data());

    // Without --progress or --no-progress, the bar appears only for renders longer than 10 seconds
    // when stderr is a terminal.
    const bool showProgress = o.progress == 1
        || (o.progress == -1 && seconds > kProgressAboveSeconds && isatty(2));
    Progress progress(showProgress);
    std::size_t nonFinite = 0;

    for (std::size_t pos = 0, n = 0; pos < totalFrames; pos += n)
    {
        // The block ends before the next bypass switch: with 512-frame blocks and a switch at
        // frame 1000, the block at 512 covers 488 frames and the next starts at 1000, where the
        // bypass changes.
        n = framesBeforeSwitch(o.render, pos, std::min(blockFrames, totalFrames - pos));
        if (bypassSwitchesAt(o.render, pos))
            plugin->setBypass(bypassedAt(o.render, pos));
        // A negative input count is clamped to zero, so every channel is then filled with silence.
        source.fill(inBuffers, static_cast<std::size_t>(std::max(numIn, 0)), pos, n);
        // Clearing the outputs first means any channel the plug-in leaves untouched is written as
        // silence rather than as the previous block.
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
    const int latency = plugin->effect()->initialDelay;
    plugin->mainsOff();
    plugin->close();
    plugin.reset();

    writer.finish();
    temp.commit();

    const double audioSeconds = static_cast<double>(totalFrames) / rate;
    if (nonFinite > 0)
        std::fprintf(stderr, "bzf-vsthost: warning: %zu output samples were NaN or infinite\n", nonFinite);
    std::printf("rendered %.3f s of audio (%zu frames, %d in / %d out, %.0f Hz, block %d) to %s\n", audioSeconds,
                totalFrames, numIn, numOut, rate, block, o.render.out.c_str());
    std::printf("processing time %.6f s, real-time factor %.6f (%.1fx faster than real time)\n", processSeconds,
                processSeconds / audioSeconds, processSeconds > 0.0 ? audioSeconds / processSeconds : 0.0);
    std::printf("latency %d samples (the module's initial delay)\n", latency);
    return 0;
}

} // namespace bzf::tool
