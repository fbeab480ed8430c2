#pragma once

#include "engine/Engine.h"
#include "parameters/ParameterSet.h"
#include "shell/AudioProcessorBrantix.h"
#include "shell/ParameterFeed.h"

// The one thing the editor asks of the engine: served before the next frame,
// together with a refresh of the engine's control state.
struct EditorRequest
{
    int restartLfo = -1;  // an LFO (0..5) to restart from phase 0, or -1
};

// The product's processor: its identity towards the host, its parameters and
// the engine it hands every block to. Data flows one way: parameters reach
// the engine in its own units, the engine's display record reaches the editor.
class MainAudioProcessor : public juce::AudioProcessorBrantix,
                           public brantix::ParameterSet
{
public:
    MainAudioProcessor();
    ~MainAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}

    // How long the filters may ring after the input ends, at the current
    // settings with the modulation at its deepest.
    double getTailLengthSeconds() const override;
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

    void beginBlock (juce::AudioBuffer<float>& buffer, int framesToProcess) override;
    void processFrames (float* const* channels, int numFrames, int ins, int outs) override;
    void requestRefresh() noexcept override { engine.requestRefresh(); }

    // What the editor shows of the engine. Message thread.
    brantix::EngineDisplay getDisplay() const noexcept;

    // The editor's requests to the engine. Any thread; served at the next
    // control update, before the next frame.
    void request (const EditorRequest& request) noexcept;

    // The LFOs (bit k: LFO k) whose restart the editor asked for and the
    // engine has not served yet.
    std::uint32_t pendingLfoRestarts() const noexcept { return engine.pendingLfoRestarts(); }

    // Presets, message thread. Loading one is a single edit for hosts that
    // record gestures: every parameter's gesture opens, the values change
    // (hosts are told each), every gesture closes. The settings keep the
    // preset's name; the editor's own view settings stay as they are.
    void loadPreset (const juce::String& name, const juce::MemoryBlock& state);
    // The name of the preset the settings came from; empty when none.
    juce::String currentPresetName() { return getSetting (presetAttribute); }
    // The current settings as the preset `name`.
    juce::MemoryBlock stateAsPreset (const juce::String& name);
    static constexpr const char* presetAttribute = "preset";

    // The editor's Link state: lowpass minus highpass frequency position
    // (normalised) that link following keeps. Values at or below -90 mean
    // none has been captured. Kept here so it survives closing the editor;
    // message thread only, not saved.
    static constexpr float noLinkOffset = -100.0f;
    float linkOffset = noLinkOffset;

private:
    friend struct brantix::EngineProbe;

    brantix::Engine engine;
    ParameterFeed feed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAudioProcessor)
};
