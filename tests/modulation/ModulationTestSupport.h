/*
 * Drives MainAudioProcessor as a host would. FakePlayHead reports a transport the test edits, set
 * and entry write normalised values, and Rig prepares the processor at 48 kHz with 512-frame
 * buffers, then feeds it stereo blocks and returns the left output. The processor keeps a pointer
 * to the rig's play head, so the rig must outlive that use.
 */
#pragma once

#include "shell/MainAudioProcessor.h"

#include <vector>

namespace modulation_test
{

// A host transport the test controls; positions move on between blocks while
// it plays, as a host's do.
struct FakePlayHead : juce::AudioPlayHead
{
    bool answers = true;
    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0;
    int numerator = 4, denominator = 4;

    juce::Optional<PositionInfo> getPosition() const override
    {
        // No answer gives an empty position, which differs from an answer at ppq 0.
        if (! answers)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setTimeSignature (TimeSignature { numerator, denominator });
        return info;
    }
};

inline void set (juce::AudioParameterFloatBrantix* p, float value)
{
    static_cast<juce::AudioProcessorParameter&> (*p).setValueNotifyingHost (value);
}

// The normalised value of choice entry `index`.
inline float entry (const juce::AudioParameterFloatBrantix* p, int index)
{
    // Needs numSteps above 1; with 10 steps, index 4 gives 4/9, about 0.444.
    return (float) index / (float) (p->numSteps - 1);
}

struct Rig
{
    static constexpr double rate = 48000.0;
    FakePlayHead head;

    explicit Rig (MainAudioProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.setPlayHead (&head);
        processor.prepareToPlay (rate, 512);
    }

    // Processes `frames` frames of `input` (constant if empty) in blocks, and
    // returns the left output.
    std::vector<float> run (int frames, int blockSize = 512, float level = 0.0f, const std::vector<float>* input = nullptr)
    {
        std::vector<float> out;
        out.reserve ((size_t) frames);
        int done = 0;
        while (done < frames)
        {
            // The last block may be short: 1000 frames at 512 give 512, then 488.
            const int n = std::min (blockSize, frames - done);
            juce::AudioBuffer<float> buffer (2, n);
            for (int i = 0; i < n; ++i)
            {
                // A given input must hold at least `frames` samples; both channels get the same
                // sample.
                const float x = input != nullptr ? (*input)[(size_t) (done + i)] : level;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            for (int i = 0; i < n; ++i)
                out.push_back (buffer.getSample (0, i));
            // While playing, 512 frames at 120 bpm and 48 kHz move ppq by 512 * 2 / 48000, about
            // 0.0213 quarter notes; stopped, it stays put.
            if (head.playing)
                head.ppq += n * head.bpm / 60.0 / rate;
            done += n;
        }
        return out;
    }

    MainAudioProcessor& processor;
};

} // namespace modulation_test
