// Cost of the engine per stereo frame at 48 kHz, driven directly as the
// plug-in drives it: 512-frame blocks with the host's transport, settings
// written between frames as a host's automation arrives.
//
// Every case reports
//   ns_per_frame       CPU time of the processing thread per stereo frame
//   realtime_x         seconds of audio processed per second of that CPU time
//   updates_per_frame  how often the control update ran (1 = every frame)
//
// The modulated cases write new values of the four glide targets (both
// cutoffs, both resonances) along slow sines every 16 frames, or every frame,
// between the frames of a block. The engine's frame watch picks them up and
// the glides chase the moving targets, so the control update runs every
// frame, the four glides move every frame and every active filter is designed
// anew every frame; all_moved_per_check counts how often all of the active
// type's designs had changed when looked at after each write (1 = always).

#include "engine/Engine.h"
#include "engine/ParameterStore.h"
#include "tests/support/EngineProbe.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace
{
using brantix::EngineParameters;
using brantix::EngineProbe;

constexpr double sampleRate = 48000.0;
constexpr int settleFrames = 96000;  // two seconds: the start-up glide is long over

// CPU time of this thread: other work on a shared machine does not count.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// An engine with its settings and a host playing at 120 bpm.
struct Bench
{
    brantix::Engine engine;
    brantix::ParameterStore settings { engine };
    brantix::BlockContext context;

    Bench()
    {
        context.hostRate = sampleRate;
        context.transport.answered = true;
        context.transport.playing = true;
        context.transport.bpm = 120.0;
    }

    void advance (int frames) noexcept { context.transport.ppq += (double) frames * 2.0 / sampleRate; }
};

// Writes the four glide targets along slow sines every `interval` frames and
// checks after each write whether every filter design of the active type moved.
class TargetWriter
{
public:
    explicit TargetWriter (int framesPerWrite) : interval (framesPerWrite)
    {
        // Sines of different periods; 16 KiB stays in the first-level cache.
        for (size_t i = 0; i < tableSize; ++i)
        {
            const double phase = 2.0 * 3.141592653589793 * (double) i / (double) tableSize;
            table[i] = { (float) (0.30 + 0.20 * std::sin (phase)), (float) (0.70 + 0.20 * std::sin (3.0 * phase)),
                         (float) (0.60 + 0.25 * std::sin (2.0 * phase)), (float) (0.60 + 0.25 * std::cos (5.0 * phase)) };
        }
    }

    // One block, in runs of `interval` frames with a write before each.
    void process (Bench& bench, float* left, float* right, int numFrames)
    {
        bench.engine.beginBlock (bench.context, numFrames);
        for (int done = 0; done < numFrames; done += interval)
        {
            const auto& values = table[position];
            position = (position + 1) & (tableSize - 1);
            bench.settings.moveTarget (&EngineParameters::hpFreq, values[0]);
            bench.settings.moveTarget (&EngineParameters::lpFreq, values[1]);
            bench.settings.moveTarget (&EngineParameters::hpReso, values[2]);
            bench.settings.moveTarget (&EngineParameters::lpReso, values[3]);
            const int n = std::min (interval, numFrames - done);
            bench.engine.run (left + done, right + done, n);
            countMovement (bench.engine);
        }
    }

    std::int64_t checks = 0;
    std::int64_t allMoved = 0;

private:
    void countMovement (const brantix::Engine& engine)
    {
        const auto& chain = EngineProbe::chain (engine);
        const std::array<double, 6> now { chain.hpFilter.k, chain.lpFilter.k, chain.hpPeak.lastFrequency,
                                          chain.lpPeak.lastFrequency, chain.hpPeakAmount, chain.lpPeakAmount };
        const std::array<double, 2> ladderNow { chain.hpLadder.pole, chain.lpLadder.pole };

        bool moved = true;
        if (chain.type == brantix::FilterType::grungeLadder)
            for (size_t i = 0; i < ladderNow.size(); ++i)
                moved = moved && ladderNow[i] != lastLadder[i];
        else
            for (size_t i = 0; i < now.size(); ++i)
                moved = moved && now[i] != last[i];

        ++checks;
        allMoved += moved ? 1 : 0;
        last = now;
        lastLadder = ladderNow;
    }

    static constexpr size_t tableSize = 1024;
    std::array<std::array<float, 4>, tableSize> table {};
    size_t position = 0;
    const int interval;
    std::array<double, 6> last {};
    std::array<double, 2> lastLadder {};
};

// Runs blocks of noise through the engine; `processBlock (left, right, n)`
// processes one block and may write settings before it or inside it.
template <typename ProcessBlock>
void runCase (benchmark::State& state, Bench& bench, ProcessBlock&& processBlock, const TargetWriter* writer = nullptr)
{
    const int blockSize = (int) state.range (0);

    // White noise at -6 dBFS; every block gets the same input.
    std::vector<float> sourceLeft ((size_t) blockSize), sourceRight ((size_t) blockSize);
    std::mt19937 random (12345);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int i = 0; i < blockSize; ++i)
    {
        sourceLeft[(size_t) i] = noise (random);
        sourceRight[(size_t) i] = noise (random);
    }
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    std::int64_t block = 0;

    const auto processOneBlock = [&]
    {
        std::copy (sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy (sourceRight.begin(), sourceRight.end(), right.begin());
        processBlock (block++, left.data(), right.data(), blockSize);
        bench.advance (blockSize);
    };

    for (int frames = 0; frames < settleFrames; frames += blockSize)
        processOneBlock();

    const auto updatesBefore = EngineProbe::updates (bench.engine);
    const auto checksBefore = writer != nullptr ? writer->checks : 0;
    const auto movedBefore = writer != nullptr ? writer->allMoved : 0;
    std::int64_t frames = 0;
    const double cpuStart = threadCpuSeconds();

    for (auto _ : state)
    {
        processOneBlock();
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
        frames += blockSize;
    }

    const double cpuSeconds = threadCpuSeconds() - cpuStart;
    if (frames > 0 && cpuSeconds > 0.0)
    {
        state.counters["ns_per_frame"] = cpuSeconds * 1.0e9 / (double) frames;
        state.counters["realtime_x"] = (double) frames / sampleRate / cpuSeconds;
        state.counters["updates_per_frame"] = (double) (EngineProbe::updates (bench.engine) - updatesBefore) / (double) frames;
        if (writer != nullptr && writer->checks > checksBefore)
            state.counters["all_moved_per_check"] = (double) (writer->allMoved - movedBefore) / (double) (writer->checks - checksBefore);
    }
}

// A whole block with the block's transport.
auto wholeBlocks (Bench& bench)
{
    return [&bench] (std::int64_t, float* left, float* right, int n) { bench.engine.process (left, right, n, bench.context); };
}

// (a) Default settings, nothing moving.
void idleDefaults (benchmark::State& state)
{
    auto bench = std::make_unique<Bench>();
    runCase (state, *bench, wholeBlocks (*bench));
}

// (b) The lowpass cutoff gliding: it jumps between two positions every 4096
// frames, sooner than a glide settles, so it is always on its way.
void cutoffGlide (benchmark::State& state)
{
    auto bench = std::make_unique<Bench>();
    const int blocksPerJump = std::max (1, 4096 / (int) state.range (0));
    auto& b = *bench;
    runCase (state, b,
             [&b, blocksPerJump] (std::int64_t block, float* left, float* right, int n)
             {
                 if (block % blocksPerJump == 0)
                     b.settings.moveTarget (&EngineParameters::lpFreq, (block / blocksPerJump) % 2 == 0 ? 0.35f : 0.75f);
                 b.engine.process (left, right, n, b.context);
             });
}

// (c) and (d): both sides at 48 dB/oct with resonance, cutoffs and
// resonances moving every frame, in the given filter type.
void modulated (benchmark::State& state, brantix::FilterType type)
{
    auto bench = std::make_unique<Bench>();
    bench->settings.change ([type] (EngineParameters& p)
    {
        p.hpSlope = brantix::Slope::db48;
        p.lpSlope = brantix::Slope::db48;
        p.filterType = type;
    });
    TargetWriter writer ((int) state.range (1));
    auto& b = *bench;
    runCase (
        state, b, [&b, &writer] (std::int64_t, float* left, float* right, int n) { writer.process (b, left, right, n); },
        &writer);
}

void modulatedButterworth (benchmark::State& state)
{
    modulated (state, brantix::FilterType::butterworth);
}

void modulatedGrungeLadder (benchmark::State& state)
{
    modulated (state, brantix::FilterType::grungeLadder);
}

// (e) Everything the engine modulates by itself: all six LFOs free-running at
// different rates and shapes, each with non-neutral depths on both cutoffs,
// both resonances and the ring (LFO n -> LFO n+1, 6 -> 1), all ten sequencer
// steps non-neutral on both sides, both sides at 48 dB/oct with resonance,
// the host playing at 120 bpm. No setting is written while measuring.
void lfosAndSequencer (benchmark::State& state)
{
    auto bench = std::make_unique<Bench>();
    const auto type = state.range (1) == 0 ? brantix::FilterType::butterworth : brantix::FilterType::grungeLadder;
    bench->settings.change ([type] (EngineParameters& p)
    {
        p.hpSlope = brantix::Slope::db48;
        p.lpSlope = brantix::Slope::db48;
        p.filterType = type;
        p.hpFreq = 0.3f;
        p.lpFreq = 0.7f;
        p.hpReso = 0.6f;
        p.lpReso = 0.6f;

        for (size_t i = 0; i < brantix::numLfos; ++i)
        {
            const float k = (float) i;
            auto& lfo = p.lfos[i];
            lfo.speed = 0.2f + 0.1f * k;
            lfo.shape = static_cast<brantix::LfoShape> (i);  // the six named shapes, one each
            lfo.curve = 2.0f * (0.3f + 0.08f * k) - 1.0f;
            lfo.toHpFreq = 2.0f * (0.55f + 0.02f * k) - 1.0f;
            lfo.toLpFreq = 2.0f * (0.45f - 0.02f * k) - 1.0f;
            lfo.toHpReso = 2.0f * (0.56f + 0.01f * k) - 1.0f;
            lfo.toLpReso = 2.0f * (0.44f - 0.01f * k) - 1.0f;
            lfo.toNextLfo = 2.0f * (0.53f + 0.01f * k) - 1.0f;
        }
        for (size_t j = 0; j < (size_t) brantix::numSteps; ++j)
        {
            p.stepToHpFreq[j] = j % 2 == 0 ? 0.4f : -0.3f;
            p.stepToLpFreq[j] = j % 2 == 0 ? -0.4f : 0.24f;
        }
    });
    runCase (state, *bench, wholeBlocks (*bench));
}
} // namespace

BENCHMARK (idleDefaults)->Name ("a_idle_defaults")->Arg (512);
BENCHMARK (cutoffGlide)->Name ("b_cutoff_glide")->Arg (512);
// Arguments: block size, frames between target writes. Every 16 frames the
// filters still move every frame (all_moved_per_check shows it), with the
// writes' own cost spread thin.
BENCHMARK (modulatedButterworth)->Name ("c_48dB_resonance_modulated_butterworth")->Args ({ 512, 16 })->Args ({ 512, 1 });
BENCHMARK (modulatedGrungeLadder)->Name ("d_48dB_resonance_modulated_grunge_ladder")->Args ({ 512, 16 });
// Arguments: block size, filter type (0 Butterworth, 1 grunge ladder).
BENCHMARK (lfosAndSequencer)->Name ("e_lfos_ring_steps_48dB_resonance")->Args ({ 512, 0 })->Args ({ 512, 1 });

BENCHMARK_MAIN();
