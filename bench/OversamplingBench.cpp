// Cost of the whole processor per stereo host frame at each oversampling
// factor: processBlock with 512-frame blocks at 48 kHz, so the oversampler's
// filters count beside the engine running at the factor times the rate.
//
// Every case reports
//   ns_per_frame   CPU time of the processing thread per stereo host frame
//   realtime_x     seconds of audio processed per second of that CPU time
// The cases: the defaults (both sides 12 dB/oct, wide open), the driven
// Grunge Ladder of the aliasing measurement (4 stages at 8 kHz, drive 1),
// and both sides at 48 dB/oct with resonance, Butterworth; and the
// oversampler alone.

#include "shell/HalfBandOversampler.h"
#include "shell/MainAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

void set (juce::AudioParameterFloatBrantix* parameter, const char* text)
{
    parameter->setValueNotifyingHost (parameter->getValueForText (text));
}

enum class Setting
{
    defaults,
    drivenLadder,
    resonant48
};

void run (benchmark::State& state, Setting setting)
{
    MainAudioProcessor p;
    if (setting == Setting::drivenLadder)
    {
        set (p.filtMode, "Grunge Ladder");
        set (p.hpMode, "bypass");
        set (p.lpMode, "24 dB/oct");
        set (p.lpFreq, "8 kHz");
        set (p.lpReso, "100 %");
    }
    else if (setting == Setting::resonant48)
    {
        set (p.hpMode, "48 dB/oct");
        set (p.lpMode, "48 dB/oct");
        set (p.hpFreq, "100 Hz");
        set (p.lpFreq, "3 kHz");
        set (p.hpReso, "60 %");
        set (p.lpReso, "60 %");
    }
    p.setOversampling ((int) state.range (0));
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);

    // Noise at -12 dBFS, a second of it played over and over.
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> uniform (-0.25f, 0.25f);
    std::vector<float> noise ((size_t) sampleRate);
    for (auto& x : noise)
        x = uniform (generator);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;
    const auto block = [&] {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noise.data() + position, blockSize);
        position = (position + blockSize) % (noise.size() - blockSize);
        p.processBlock (buffer, midi);
    };
    for (int i = 0; i < (int) (2.0 * sampleRate) / blockSize; ++i)
        block();  // the glides settle

    long frames = 0;
    const double start = threadCpuSeconds();
    for (auto _ : state)
    {
        block();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        frames += blockSize;
    }
    const double seconds = threadCpuSeconds() - start;
    state.counters["ns_per_frame"] = seconds * 1.0e9 / (double) frames;
    state.counters["realtime_x"] = (double) frames / sampleRate / seconds;
}

// The oversampler alone, up and down with nothing between: its own cost per
// stereo host frame, whatever the engine does.
void filtersAlone (benchmark::State& state)
{
    brantix::HalfBandOversampler oversampler ((int) state.range (0));
    oversampler.prepare (2, blockSize);
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> uniform (-0.25f, 0.25f);
    std::vector<float> noise ((size_t) blockSize);
    for (auto& x : noise)
        x = uniform (generator);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    float* channels[] { left.data(), right.data() };
    long frames = 0;
    const double start = threadCpuSeconds();
    for (auto _ : state)
    {
        std::copy (noise.begin(), noise.end(), left.begin());
        std::copy (noise.begin(), noise.end(), right.begin());
        oversampler.up (channels, 2, blockSize);
        oversampler.down (channels, 2, blockSize);
        benchmark::DoNotOptimize (left.data());
        frames += blockSize;
    }
    const double seconds = threadCpuSeconds() - start;
    state.counters["ns_per_frame"] = seconds * 1.0e9 / (double) frames;
}

void defaults (benchmark::State& state) { run (state, Setting::defaults); }
void drivenLadder (benchmark::State& state) { run (state, Setting::drivenLadder); }
void resonant48 (benchmark::State& state) { run (state, Setting::resonant48); }

} // namespace

BENCHMARK (filtersAlone)->Name ("os_filters_alone")->ArgName ("stages")->Arg (1)->Arg (2)->Arg (3);
BENCHMARK (defaults)->Name ("os_defaults")->ArgName ("x")->Arg (1)->Arg (2)->Arg (4)->Arg (8);
BENCHMARK (drivenLadder)->Name ("os_grunge_ladder_driven")->ArgName ("x")->Arg (1)->Arg (2)->Arg (4)->Arg (8);
BENCHMARK (resonant48)->Name ("os_48dB_resonance_butterworth")->ArgName ("x")->Arg (1)->Arg (2)->Arg (4)->Arg (8);

int main (int argc, char** argv)
{
    // The processor's parameters and editor link want the framework running.
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
