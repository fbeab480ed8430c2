// Cost of the engine per stereo frame at 48 kHz, measured through the
// processor's block callback with 512-frame blocks, as a host drives it.
//
// Every case reports
//   ns_per_frame       CPU time of the processing thread per stereo frame
//   realtime_x         seconds of audio processed per second of that CPU time
//   updates_per_frame  how often the control update ran (1 = every frame)
//
// Modulation is simulated from the host side: a processor subclass writes new
// values of hp_freq, lp_freq, hp_reso and lp_reso along slow sines (every 16
// frames, or every frame), announced as a host's automation is, between the
// frames of the product's own frame loop. The engine's change watch picks them up and the
// glides chase the moving targets, so the control update runs every frame,
// the four followers move every frame and every active filter is designed
// anew every frame; all_moved_per_frame counts the frames in which all of
// the active type's designs changed (1 = every frame).

#include "shell/MainAudioProcessor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int settleFrames = 96000;  // two seconds: the start-up glide is long over

// A playing transport at 120 bpm, moved on by every block.
class BenchTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setTimeInSamples (samples);
        info.setPpqPosition ((double) samples * 2.0 / sampleRate);
        return info;
    }

    void advance (int frames) noexcept { samples += frames; }

private:
    std::int64_t samples = 0;
};

// Moves both cutoffs and both resonances: writes new values of the four
// parameters every `writeInterval` frames, along slow sines. The glides chase
// the new targets, so every frame moves all four followers.
class ModulatedProcessor : public MainAudioProcessor
{
public:
    explicit ModulatedProcessor (int framesPerWrite) : writeInterval (framesPerWrite)
    {
        // Sines of different periods; 16 KiB stays in the first-level cache.
        for (size_t i = 0; i < tableSize; ++i)
        {
            const double phase = 2.0 * juce::MathConstants<double>::pi * (double) i / (double) tableSize;
            table[i] = { (float) (0.30 + 0.20 * std::sin (phase)), (float) (0.70 + 0.20 * std::sin (3.0 * phase)),
                         (float) (0.60 + 0.25 * std::sin (2.0 * phase)), (float) (0.60 + 0.25 * std::cos (5.0 * phase)) };
        }
    }

    // Frame by frame through the product's own frame loop, writing before
    // the frames that are due, as automation arriving mid-block would.
    void processFrames (float* const* channels, int numFrames, int ins, int outs) override
    {
        for (int i = 0; i < numFrames; ++i)
        {
            if (--framesToWrite <= 0)
            {
                framesToWrite = writeInterval;
                const auto& values = table[position];
                position = (position + 1) & (tableSize - 1);
                write (*hpFreq, values[0]);
                write (*lpFreq, values[1]);
                write (*hpReso, values[2]);
                write (*lpReso, values[3]);
            }

            float* frame[2] { channels[0] + i, channels[1] + i };
            processFramesDirectly (frame, 1, ins, outs);
            countMovement();
        }
    }

    std::int64_t framesAllMoved = 0;

private:
    // As a host's automation arrives: announced to the processor's listeners.
    static void write (juce::AudioProcessorParameter& parameter, float value)
    {
        parameter.setValueNotifyingHost (value);
    }

    // Counts the frames in which every filter design of the active type
    // changed: the designs' inputs, read after this frame's update.
    void countMovement()
    {
        const auto& chain = getEngine().inspect().chain;
        const std::array<double, 6> now { chain.hpFilter.k, chain.lpFilter.k, chain.hpPeak.lastFrequency,
                                          chain.lpPeak.lastFrequency, chain.hpPeakAmount, chain.lpPeakAmount };
        const std::array<double, 2> ladderNow { chain.hpLadder.pole, chain.lpLadder.pole };

        bool allMoved = true;
        if (chain.type == brantix::FilterType::grungeLadder)
            for (size_t i = 0; i < ladderNow.size(); ++i)
                allMoved = allMoved && ladderNow[i] != lastLadder[i];
        else
            for (size_t i = 0; i < now.size(); ++i)
                allMoved = allMoved && now[i] != last[i];

        framesAllMoved += allMoved ? 1 : 0;
        last = now;
        lastLadder = ladderNow;
    }

    static constexpr size_t tableSize = 1024;
    std::array<std::array<float, 4>, tableSize> table {};
    size_t position = 0;
    const int writeInterval;
    int framesToWrite = 0;
    std::array<double, 6> last {};
    std::array<double, 2> lastLadder {};
};

// Frames in which every filter design moved, for the processors that count them; -1 otherwise.
std::int64_t framesAllMoved (const MainAudioProcessor&)
{
    return -1;
}

std::int64_t framesAllMoved (const ModulatedProcessor& processor)
{
    return processor.framesAllMoved;
}

// CPU time of this thread: other work on a shared machine does not count.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

void setParameter (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.setValueNotifyingHost (value);
}

float choiceValue (int index)
{
    static_assert (brantix::slopeSteps == 10 && brantix::filterTypeSteps == 10);
    return (float) index / 9.0f;
}

// Runs blocks through processBlock; `beforeBlock` may automate parameters.
template <typename Processor, typename BeforeBlock>
void runCase (benchmark::State& state, Processor& processor, BeforeBlock&& beforeBlock)
{
    const int blockSize = (int) state.range (0);

    BenchTransport transport;
    processor.setPlayHead (&transport);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // White noise at -6 dBFS; every block gets the same input.
    juce::AudioBuffer<float> source (2, blockSize);
    juce::Random random (12345);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (ch, i, random.nextFloat() - 0.5f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::int64_t block = 0;

    const auto processOneBlock = [&]
    {
        beforeBlock (block++);
        buffer.copyFrom (0, 0, source, 0, 0, blockSize);
        buffer.copyFrom (1, 0, source, 1, 0, blockSize);
        processor.processBlock (buffer, midi);
        transport.advance (blockSize);
    };

    for (int frames = 0; frames < settleFrames; frames += blockSize)
        processOneBlock();

    const auto updatesBefore = processor.getEngine().updateCount();
    const auto movedBefore = framesAllMoved (processor);
    std::int64_t frames = 0;
    const double cpuStart = threadCpuSeconds();

    for (auto _ : state)
    {
        processOneBlock();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
        frames += blockSize;
    }

    const double cpuSeconds = threadCpuSeconds() - cpuStart;
    processor.setPlayHead (nullptr);

    if (frames > 0 && cpuSeconds > 0.0)
    {
        state.counters["ns_per_frame"] = cpuSeconds * 1.0e9 / (double) frames;
        state.counters["realtime_x"] = (double) frames / sampleRate / cpuSeconds;
        state.counters["updates_per_frame"] = (double) (processor.getEngine().updateCount() - updatesBefore) / (double) frames;
        if (movedBefore >= 0)
            state.counters["all_moved_per_frame"] = (double) (framesAllMoved (processor) - movedBefore) / (double) frames;
    }
}

// (a) Default settings, nothing moving.
void idleDefaults (benchmark::State& state)
{
    auto processor = std::make_unique<MainAudioProcessor>();
    runCase (state, *processor, [] (std::int64_t) {});
}

// (b) The lowpass cutoff gliding: it jumps between two positions every 4096
// frames, sooner than a glide settles, so it is always on its way.
void cutoffGlide (benchmark::State& state)
{
    auto processor = std::make_unique<MainAudioProcessor>();
    auto& lpFreq = *processor->lpFreq;
    const int blocksPerJump = std::max (1, 4096 / (int) state.range (0));
    runCase (state, *processor,
             [&] (std::int64_t block)
             {
                 if (block % blocksPerJump == 0)
                     setParameter (lpFreq, (block / blocksPerJump) % 2 == 0 ? 0.35f : 0.75f);
             });
}

// (c) and (d): both sides at 48 dB/oct with resonance, cutoffs and
// resonances moving every frame, in the given filter type.
void modulated (benchmark::State& state, int filterType)
{
    auto processor = std::make_unique<ModulatedProcessor> ((int) state.range (1));
    setParameter (*processor->hpMode, choiceValue (4));
    setParameter (*processor->lpMode, choiceValue (4));
    setParameter (*processor->filtMode, choiceValue (filterType));
    runCase (state, *processor, [] (std::int64_t) {});
}

void modulatedButterworth (benchmark::State& state)
{
    modulated (state, 0);
}

void modulatedGrungeLadder (benchmark::State& state)
{
    modulated (state, 1);
}

// (e) Everything the engine modulates by itself: all six LFOs free-running at
// different rates and shapes, each with non-neutral depths on both cutoffs,
// both resonances and the ring (LFO n -> LFO n+1, 6 -> 1), all ten sequencer
// steps non-neutral on both sides, both sides at 48 dB/oct with resonance,
// the host playing at 120 bpm. No parameter is written while measuring.
void lfosAndSequencer (benchmark::State& state)
{
    auto processor = std::make_unique<MainAudioProcessor>();
    auto& p = *processor;
    setParameter (*p.hpMode, choiceValue (4));
    setParameter (*p.lpMode, choiceValue (4));
    setParameter (*p.filtMode, choiceValue ((int) state.range (1)));
    setParameter (*p.hpFreq, 0.3f);
    setParameter (*p.lpFreq, 0.7f);
    setParameter (*p.hpReso, 0.6f);
    setParameter (*p.lpReso, 0.6f);

    for (size_t i = 0; i < brantix::numLfos; ++i)
    {
        const float k = (float) i;
        setParameter (*p.lfoSpeed[i], 0.2f + 0.1f * k);
        setParameter (*p.lfoShape[i], (float) i / 29.0f);  // the six named shapes, one each
        setParameter (*p.lfoCurve[i], 0.3f + 0.08f * k);
        setParameter (*p.lfoToHpFreq[i], 0.55f + 0.02f * k);
        setParameter (*p.lfoToLpFreq[i], 0.45f - 0.02f * k);
        setParameter (*p.lfoToHpReso[i], 0.56f + 0.01f * k);
        setParameter (*p.lfoToLpReso[i], 0.44f - 0.01f * k);
        setParameter (*p.lfoToNextLfo[i], 0.53f + 0.01f * k);
    }
    for (size_t i = 0; i < brantix::numSequencerSteps; ++i)
    {
        setParameter (*p.seqToHpFreq[i], i % 2 == 0 ? 0.7f : 0.35f);
        setParameter (*p.seqToLpFreq[i], i % 2 == 0 ? 0.3f : 0.62f);
    }
    runCase (state, p, [] (std::int64_t) {});
}
} // namespace

BENCHMARK (idleDefaults)->Name ("a_idle_defaults")->Arg (512);
BENCHMARK (cutoffGlide)->Name ("b_cutoff_glide")->Arg (512);
// Arguments: block size, frames between parameter writes. Writing every frame
// adds the host-side cost of four parameter writes (about 40 ns) to what is
// measured; every 16 frames keeps it out while the filters still move every
// frame (all_moved_per_frame shows it).
BENCHMARK (modulatedButterworth)->Name ("c_48dB_resonance_modulated_butterworth")->Args ({ 512, 16 })->Args ({ 512, 1 });
BENCHMARK (modulatedGrungeLadder)->Name ("d_48dB_resonance_modulated_grunge_ladder")->Args ({ 512, 16 });
// Arguments: block size, filter type (0 Butterworth, 1 grunge ladder).
BENCHMARK (lfosAndSequencer)->Name ("e_lfos_ring_steps_48dB_resonance")->Args ({ 512, 0 })->Args ({ 512, 1 });

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
