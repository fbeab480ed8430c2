/*
 * Renders an audio source through a VST3 plug-in into a float WAV file and prints timing and
 * latency figures. parse gathers the plug-in and render options, then runRender loads the source,
 * the temporary output and the plug-in, prepares it with a Transport as its play head, and feeds
 * it block by block. Each processed block is written straight to the WAV writer, and the output is
 * committed only after the plug-in is released and the writer finished.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "RenderSource.h"
#include "TempOutput.h"
#include "Vst3Commands.h"
#include "Vst3Plugin.h"
#include "bzf/host/Wav.h"

namespace bzf::vst3 {

namespace {

struct Options
{
    PluginOptions plugin;
    tool::RenderOptions render;
};

// Each argument is offered first to the render options and then to the plug-in options; either may
// move i past a value it consumes.
Options parse(const std::vector<std::string>& args)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!tool::takeRenderOption(args, i, o.render) && !takePluginOption(args, i, o.plugin))
            throw UsageError("unknown option '" + args[i] + "'");
    requireBundle(o.plugin, "render");
    if (o.render.out.empty())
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
    // A play tempo of zero or less means a stopped transport, reported at 120 bpm.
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

    // A stopped transport never moves, so every block sees position 0. At 48000 Hz and 120 bpm, a
    // 512-frame block adds 512 * 120 / 2880000 = 0.02133 quarter notes.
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

    tool::RenderSource source(o.render);
    const double rate = source.rate();
    const std::size_t totalFrames = source.totalFrames();

    tool::TempOutput output(o.render.out);

    const int block = static_cast<int>(o.render.block);
    auto plugin = Vst3Plugin::load(o.plugin.bundle, rate, block);
    auto& p = plugin->instance();
    applyPluginOptions(*plugin, o.plugin);

    const int numOut = p.getTotalNumOutputChannels();
    if (numOut <= 0)
        throw HostError("module '" + o.plugin.bundle + "' has no audio outputs");
    source.checkFits(numOut);

    Transport transport(rate, o.render.playTempo);
    p.setPlayHead(&transport);
    p.prepareToPlay(rate, block);
    const int numIn = p.getTotalNumInputChannels();

    host::WavFloat32Writer writer(output.path(), numOut, rate);

    // The plug-in works in place: inputs arrive in the first channels, outputs
    // leave from them. A mono file feeds a stereo input pair.
    const auto blockFrames = static_cast<std::size_t>(block);
    // At least two channels, so a plug-in with no inputs still gets a stereo pair for a mono file.
    // With 2 in and 6 out, 6 buffers are made and the first 2 carry the input.
    const int numChannels = std::max({ numIn, numOut, 2 });
    std::vector<std::vector<float>> channels(static_cast<std::size_t>(numChannels), std::vector<float>(blockFrames));
    std::vector<float*> pointers;
    for (auto& c : channels)
        pointers.push_back(c.data());
    juce::MidiBuffer midi;

    double processSeconds = 0.0;
    std::size_t nonFinite = 0;
    // The wrapper's "Bypass" parameter, set as a host's edit before the block.
    int bypass = -1;
    // The last parameter that matches wins, and the search is skipped when no switches are asked
    // for.
    for (int i = 0; i < plugin->numParams() && !o.render.bypassSwitches.empty(); ++i)
        if (plugin->isBypass(i))
            bypass = i;
    if (!o.render.bypassSwitches.empty() && bypass < 0)
        throw HostError("module '" + o.plugin.bundle + "' has no bypass parameter");

    for (std::size_t pos = 0, n = 0; pos < totalFrames; pos += n)
    {
        // The block is capped by the frames left: 1000 frames at block 512 give caps of 512 and
        // then 488. The framesBeforeSwitch call may shorten it further, and the bypass is set
        // before the block is processed.
        n = tool::framesBeforeSwitch(o.render, pos, std::min(blockFrames, totalFrames - pos));
        if (tool::bypassSwitchesAt(o.render, pos))
            plugin->setParameter(bypass, tool::bypassedAt(o.render, pos) ? 1.0f : 0.0f);
        source.fill(channels, static_cast<std::size_t>(std::max(numIn, 0)), pos, n);

        juce::AudioBuffer<float> buffer(pointers.data(), std::max(numIn, numOut), static_cast<int>(n));
        midi.clear();
        const auto start = std::chrono::steady_clock::now();
        p.processBlock(buffer, midi);
        // Only processBlock is timed; filling, counting and writing are not.
        processSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        transport.advance(static_cast<int>(n));

        // Only the output channels are scanned, which are the ones the writer receives.
        for (int c = 0; c < numOut; ++c)
            for (std::size_t f = 0; f < n; ++f)
                nonFinite += std::isfinite(channels[static_cast<std::size_t>(c)][f]) ? 0u : 1u;
        writer.write(pointers.data(), n);
    }

    // Read before releaseResources, while the processor is still active.
    const int latency = plugin->reportedLatency();
    p.releaseResources();
    // The play head is cleared before the plug-in is destroyed, so it never holds a pointer to the
    // local transport.
    p.setPlayHead(nullptr);
    plugin.reset();

    writer.finish();
    // Commit is the last step, so any exception thrown earlier skips it.
    output.commit();

    const double audioSeconds = static_cast<double>(totalFrames) / rate;
    if (nonFinite > 0)
        std::fprintf(stderr, "bzf-vst3host: warning: %zu output samples were NaN or infinite\n", nonFinite);
    std::printf("rendered %.3f s of audio (%zu frames, %d in / %d out, %.0f Hz, block %d) to %s\n", audioSeconds,
                totalFrames, numIn, numOut, rate, block, o.render.out.c_str());
    std::printf("processing time %.6f s, real-time factor %.6f (%.1fx faster than real time)\n", processSeconds,
                processSeconds / audioSeconds, processSeconds > 0.0 ? audioSeconds / processSeconds : 0.0);
    std::printf("latency %d samples (the audio processor's getLatencySamples)\n", latency);
    return 0;
}

} // namespace bzf::vst3
