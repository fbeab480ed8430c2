#pragma once

#include "engine/EngineState.h"
#include "parameters/ParameterSet.h"
#include "shell/AudioProcessorBrantix.h"

// The product's processor: its identity towards the host and the engine it
// drives frame by frame.
class MainAudioProcessor : public juce::AudioProcessorBrantix,
                           public brantix::ParameterSet,
                           public brantix::EngineState
{
public:
    MainAudioProcessor();
    ~MainAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void updateEngine() override;
    juce::StereoSample processStereoSample (juce::StereoSample input) override;

    // The editor's Link state: lowpass minus highpass frequency position
    // (normalised) that link following keeps. Values at or below -90 mean
    // none has been captured. Kept here so it survives closing the editor;
    // message thread only, not saved.
    static constexpr float noLinkOffset = -100.0f;
    float linkOffset = noLinkOffset;

private:
    // Host automation of a parameter that the engine reads but does not watch
    // per frame must still reach the engine by the next frame.
    struct RefreshOnChange : juce::AudioProcessorParameter::Listener
    {
        explicit RefreshOnChange (MainAudioProcessor& p) : processor (p) {}
        void parameterValueChanged (int, float) override { processor.requestRefresh(); }
        void parameterGestureChanged (int, bool) override {}
        MainAudioProcessor& processor;
    };

    RefreshOnChange refreshOnChange { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAudioProcessor)
};
