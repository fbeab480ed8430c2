#pragma once

#include "engine/EngineDisplay.h"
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

    void setStateInformation (const void* data, int sizeInBytes) override;

    void updateEngine() override;
    juce::StereoSample processStereoSample (juce::StereoSample input) override;

    // The editor's Link state: lowpass minus highpass frequency position
    // (normalised) that link following keeps. Values at or below -90 mean
    // none has been captured. Kept here so it survives closing the editor;
    // message thread only, not saved.
    static constexpr float noLinkOffset = -100.0f;
    float linkOffset = noLinkOffset;

    void beginBlock (juce::AudioBuffer<float>& buffer, int framesToProcess) override;

    // What the editor shows of the engine. Message thread.
    brantix::EngineDisplay getDisplay() const noexcept;

    // The editor's requests to the engine. Any thread; served at the next
    // control update, before the next frame.
    void request (const brantix::EditorRequest& request) noexcept;

    // The LFOs (bit k: LFO k) whose restart the editor asked for and the
    // engine has not served yet.
    std::uint32_t pendingLfoRestarts() const noexcept { return lfoRestarts.load (std::memory_order_relaxed); }

    // Restarts one LFO at phase 0 (the editor does this when its sync changes).
    void resetLfoPhases (int index) noexcept;

    // Derives LFO `index`'s rate and shape from its parameters.
    void setupLfo (int index, float sampleRate, float factor, float tempoRate) noexcept;

    // Locks every LFO's phase target and rate to the host's bar position.
    void lockLfosToHost (float sampleRate, float multiplier) noexcept;

private:
    void readModulationSettings() noexcept;
    void runLfoPrePass (double controlRate) noexcept;
    void runSequencer (float& seqHp, float& seqLp) noexcept;
    void runLfoPass (double controlRate, float (&sums)[4]) noexcept;

    // Applies newly decoded slopes or filter type to the chain, fading from
    // the chain as it was; waits while a fade is running.
    void switchChain (brantix::FilterType type, double controlRate) noexcept;

    // Host automation of a parameter that the engine reads but does not watch
    // per frame must still reach the engine by the next frame.
    struct RefreshOnChange : juce::AudioProcessorParameter::Listener
    {
        explicit RefreshOnChange (MainAudioProcessor& p) : processor (p) {}
        void parameterValueChanged (int, float) override
        {
            processor.modulationSettingsChanged.store (true, std::memory_order_release);
            processor.requestRefresh();
        }
        void parameterGestureChanged (int, bool) override {}
        MainAudioProcessor& processor;
    };

    RefreshOnChange refreshOnChange { *this };

    // Raised whenever a parameter the engine reads may have changed; the next
    // update copies the LFO and step settings again.
    std::atomic<bool> modulationSettingsChanged { true };

    std::atomic<std::uint32_t> lfoRestarts { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAudioProcessor)
};
