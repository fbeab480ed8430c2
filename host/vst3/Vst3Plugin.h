// A VST3 module loaded through the framework's VST3 host, with what the
// commands need: parameters by index, the component state and the settings
// document inside it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Factory.h"

namespace bzf::vst3 {

class Vst3Plugin
{
public:
    // Loads the bundle (a .vst3 folder; on Windows also a single-file .vst3
    // module) and creates its audio effect. Throws HostError.
    static std::unique_ptr<Vst3Plugin> load(const std::string& bundle, double sampleRate = 48000.0,
                                            int blockSize = 512);

    ~Vst3Plugin();
    Vst3Plugin(const Vst3Plugin&) = delete;
    Vst3Plugin& operator=(const Vst3Plugin&) = delete;

    juce::AudioPluginInstance& instance() { return *instance_; }
    const juce::PluginDescription& description() const { return description_; }
    const std::string& bundlePath() const { return bundle_; }
    // The shared library inside the bundle.
    const std::string& binaryPath() const { return binary_; }
    FactoryInfo factory() const { return readFactory(binary_); }

    // Every parameter the controller lists, the wrapper's bypass included.
    int numParams() const;
    juce::AudioProcessorParameter& parameter(int index) const;
    // The controller's parameter ID (ParamID) in decimal.
    std::string vst3Id(int index) const;
    bool isBypass(int index) const;
    // The VST3 step count (0: continuous).
    int stepCount(int index) const;

    // The plug-in's string parameter IDs by index, read from its settings
    // document; the wrapper's own parameters have none. Empty when the
    // document does not have the plug-in's form.
    std::vector<std::string> parameterIds();
    // A decimal index, a parameter name or a parameter ID (in any case), in this order.
    std::optional<int> findParameter(const std::string& key, const std::vector<std::string>& ids) const;
    // A normalised value as a host's edit: the framework's host gives it to
    // the controller from a timer and to the processor with the next block.
    void setParameter(int index, float value);
    // Hands pending edits to the controller now, as a host's user-interface
    // thread would before playback starts (the wrapper's controller passes
    // them on to the processor while it is not playing).
    void flushEdits();

    // The latency the audio processor reports now (IAudioProcessor::
    // getLatencySamples), as a host asks after the plug-in announces a change.
    int reportedLatency();

    // IComponent::getState, whole; and setState followed by the controller's
    // setComponentState, as a host restores a project.
    std::vector<std::uint8_t> componentState();
    // A .vstpreset as the VST3 SDK's own preset file code writes and reads
    // it (PresetFile: the component's state, the controller's, the class ID);
    // setVstPreset is false when that code refuses the file.
    std::vector<std::uint8_t> vstPreset();
    bool setVstPreset(const std::vector<std::uint8_t>& file);
    void setComponentState(const std::vector<std::uint8_t>& state);
    // The plug-in's settings document: the component state without the
    // wrapper's tail (see ComponentState.h).
    std::vector<std::uint8_t> settingsDocument();

private:
    Vst3Plugin() = default;

    std::string bundle_;
    std::string binary_;
    juce::PluginDescription description_;
    std::unique_ptr<juce::AudioPluginInstance> instance_;
};

} // namespace bzf::vst3
