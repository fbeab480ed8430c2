// Small helpers for tests that drive the product processor directly.
#pragma once

#include "shell/MainAudioProcessor.h"

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace driver_test
{

struct StereoSignal
{
    std::vector<float> left, right;
};

inline void prepare (juce::AudioProcessor& p, double rate, int blockSize = 512)
{
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}

// Runs the inputs through processBlock in blocks of `blockSize` frames.
inline StereoSignal render (juce::AudioProcessor& p, const std::vector<float>& inL, const std::vector<float>& inR,
                            int blockSize)
{
    StereoSignal out { inL, inR };
    juce::MidiBuffer midi;
    const int n = (int) inL.size();
    for (int start = 0; start < n; start += blockSize)
    {
        const int frames = std::min (blockSize, n - start);
        float* channels[] { out.left.data() + start, out.right.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, frames);
        p.processBlock (buffer, midi);
    }
    return out;
}

inline void silence (juce::AudioProcessor& p, int frames, int blockSize = 500)
{
    const std::vector<float> zeros ((size_t) frames, 0.0f);
    render (p, zeros, zeros, blockSize);
}

// White noise in -1..1, reproducible per seed.
inline std::vector<float> noise (int frames, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> v ((size_t) frames);
    for (auto& x : v)
        x = uniform (generator);
    return v;
}

// A write as a host makes it through the VST2 interface: the value, then the
// parameter's listeners.
inline void hostWrite (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.setValueNotifyingHost (value);
}

inline juce::AudioParameterFloatBrantix& byId (MainAudioProcessor& p, const std::string& id)
{
    for (auto* parameter : p.getParameters())
        if (auto* typed = dynamic_cast<juce::AudioParameterFloatBrantix*> (parameter))
            if (typed->getParameterID() == juce::String (id))
                return *typed;
    throw std::runtime_error ("no parameter " + id);
}

// Normalised value of choice entry `index` (ten steps: index / 9).
inline float choice (int index)
{
    return (float) index / 9.0f;
}

// Normalised cutoff position of a frequency: 5 * 8000^p Hz.
inline float positionOf (double hz)
{
    return (float) (std::log (hz / 5.0) / std::log (8000.0));
}

} // namespace driver_test
