// render: the same audio path and built-in signal as bzf-vsthost render, so
// the two hosts' outputs compare sample by sample.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "../tool/RenderSource.h"
#include "../tool/TempOutput.h"
#include "Tool.h"
#include "bzf/host/Wav.h"

namespace bzf::lv2 {

namespace {

using host::HostError;

struct Options
{
    CommonOptions common;
    tool::RenderOptions render;
};

// Each argument goes first to the common options and then to the render options; either may
// advance i past a value, and an argument neither one takes is an error.
Options parse(const std::vector<std::string>& args)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        if (takeCommon(args, i, o.common) || tool::takeRenderOption(args, i, o.render))
            continue;
        throw UsageError("unknown option '" + args[i] + "'");
    }
    requireUri(o.common, "render");
    if (o.render.out.empty())
        throw UsageError("render needs --out FILE");
    return o;
}

} // namespace

int runRender(const std::vector<std::string>& args)
{
    const Options o = parse(args);

    tool::RenderSource source(o.render);
    const double rate = source.rate();
    const std::size_t totalFrames = source.totalFrames();

    Loaded loaded = find(o.common);
    const auto sets = resolveSets(loaded.description, o.common);
    const std::uint32_t numOut = loaded.description.count(PortKind::audioOut);
    const std::uint32_t numIn = loaded.description.count(PortKind::audioIn);
    if (numOut == 0)
        throw HostError("<" + o.common.uri + "> has no audio outputs");
    source.checkFits(static_cast<int>(numOut));
    const auto states = readStates(o.common, loaded.description);

    // By this point the options, plug-in, edits, state files and source fit have all been checked,
    // so a refusal never leaves a temporary output behind.
    tool::TempOutput output(o.render.out);
    const auto block = static_cast<std::uint32_t>(o.render.block);
    instantiate(loaded, rate, block);
    Instance& instance = *loaded.instance;
    restoreStates(instance, states);
    // The edits are queued after the states are restored and go out at the start of the first
    // block, so a --set overrides a restored value.
    queueSets(instance, sets);
    if (o.render.playTempo > 0.0)
        instance.play(o.render.playTempo);

    host::WavFloat32Writer writer(output.path(), static_cast<int>(numOut), rate);

    // At least two input buffers exist even for a plug-in with fewer inputs; process reads only
    // one pointer per audio input.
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
    for (std::size_t pos = 0, n = 0; pos < totalFrames; pos += n)
    {
        // Each pass takes at most one block and never runs past the end, and framesBeforeSwitch
        // may shorten it further. With no switches, 1000 frames at block 512 go as 512 and then
        // 488.
        n = tool::framesBeforeSwitch(o.render, pos, std::min<std::size_t>(block, totalFrames - pos));
        // At a bypass switch, enabled is set to the opposite of bypassed; a false return means the
        // plug-in has no lv2:enabled port.
        if (tool::bypassSwitchesAt(o.render, pos) && !instance.setEnabled(!tool::bypassedAt(o.render, pos)))
            throw HostError("<" + o.common.uri + "> has no lv2:enabled port to bypass it with");
        source.fill(inBuffers, numIn, pos, n);

        // Only process is timed, so the real-time factor leaves out source filling, scanning and
        // writing.
        const auto start = std::chrono::steady_clock::now();
        instance.process(inPtrs.data(), outPtrs.data(), static_cast<std::uint32_t>(n));
        processSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        // Counts every NaN or infinite sample in all n frames of every output before they are
        // written.
        for (const auto& b : outBuffers)
            for (std::size_t f = 0; f < n; ++f)
                nonFinite += std::isfinite(b[f]) ? 0 : 1;
        writer.write(outPtrs.data(), n);
    }
    // Latency is read while the instance still exists. The instance is then destroyed before the
    // writer finishes and the output is committed, so the target only appears once the file is
    // complete.
    const float latency = instance.latency();
    loaded.instance.reset();
    writer.finish();
    output.commit();

    const double audioSeconds = static_cast<double>(totalFrames) / rate;
    if (nonFinite > 0)
        std::fprintf(stderr, "bzf-lv2host: warning: %zu output samples were NaN or infinite\n", nonFinite);
    std::printf("rendered %.3f s of audio (%zu frames, %u in / %u out, %.0f Hz, block %u) to %s\n", audioSeconds,
                totalFrames, numIn, numOut, rate, block, o.render.out.c_str());
    // Example: 0.5 s of processing for 10 s of audio prints a factor of 0.05.
    std::printf("processing time %.6f s, real-time factor %.6f\n", processSeconds, processSeconds / audioSeconds);
    std::printf("latency %g samples (the latency port)\n", static_cast<double>(latency));
    return 0;
}

} // namespace bzf::lv2
