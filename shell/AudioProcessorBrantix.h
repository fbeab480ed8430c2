#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "shell/BypassFade.h"
#include "shell/SettingsDocument.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace juce
{

// Base of the vendor's effect processors: hands the framework's blocks to the
// engine (through the oversampler when one is in use) and keeps the settings
// document. The engine decides frame by frame when it updates its controls.
// The carried settings are the one state other threads share here, under
// settingsLock.
class AudioProcessorBrantix : public AudioProcessor
{
public:
    // Ordered by Unicode code point, case-sensitive.
    struct CodePointLess
    {
        bool operator() (const String& a, const String& b) const noexcept { return a.compare (b) < 0; }
    };

    using SettingsMap = std::map<String, String, CodePointLess>;

    explicit AudioProcessorBrantix (const BusesProperties& buses);
    ~AudioProcessorBrantix() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}

    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    void processBlock (AudioBuffer<float>& buffer, MidiBuffer& midi) override;
    // Every format's host bypass lands here (there is no bypass parameter of
    // our own): the engine keeps running and the output fades to the input.
    void processBlockBypassed (AudioBuffer<float>& buffer, MidiBuffer& midi) override;

    void getStateInformation (MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Called once per block before its frames, with the number of frames the
    // engine will process (the host's times any oversampling).
    virtual void beginBlock (AudioBuffer<float>& buffer, int framesToProcess) = 0;

    // Runs the frames of one block (or one oversampled chunk) in place.
    virtual void processFrames (float* const* channels, int numFrames, int ins, int outs) = 0;

    // Asks the engine to update before the next frame. Any thread.
    virtual void requestRefresh() noexcept = 0;

    // Inserts or replaces one carried attribute. Any non-audio thread.
    void setSetting (const String& key, const String& value);
    // One carried attribute, empty when absent. Any non-audio thread.
    String getSetting (const String& key);

    // Attributes of the settings document that survive from a load to the next
    // save. Guarded by settingsLock: hosts save and load from several threads
    // at once (autosave beside a project load).
    SettingsMap settingsAttributes;

    // Taken only by saves, loads and setSetting, never on the audio thread.
    // A save or load holds it while it reads or writes the parameters too, so
    // a save never sees half of a load.
    std::mutex settingsLock;

    // Where a save gets the facts that depend on the clock and the machine.
    // Tests replace them to get a reproducible document.
    struct SettingsSources
    {
        std::function<String()> utcTimestamp = brantix::settings::utcTimestamp;
        std::function<String()> hostExecutablePath = brantix::settings::hostExecutablePath;
        std::function<String()> userName = brantix::settings::currentUserName;
    };

    SettingsSources settingsSources;

    // This product runs the engine at the host rate; the oversampling path is
    // kept for processors that raise it.
    int oversamplingFactor = 1;
    float appliedOversamplingFactor = 1.0f;
    std::unique_ptr<dsp::Oversampling<float>> oversampler;
    int64 maxBlockSize = 32768;

    // Longest block the oversampled path handles in one go.
    static constexpr int maxFramesPerBlock = 524288;

protected:
    void applyOversamplingFactor (int numChannels);
    // The next block takes the host's bypass state at once (after a prepare).
    void restartBypassFade() noexcept { bypassFade.reset(); }

private:
    void process (AudioBuffer<float>& buffer, bool bypassed);
    // Frames [start, start + numFrames) of the block through the engine.
    void processRange (AudioBuffer<float>& buffer, int start, int numFrames, int ins, int outs);

    // The input kept for the bypass fade, a chunk of the block at a time.
    static constexpr int dryChunk = 256;
    static constexpr int maxDryChannels = 8;  // channels beyond keep the processed signal
    float dry[maxDryChannels][dryChunk] {};
    brantix::BypassFade bypassFade;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorBrantix)
};

} // namespace juce
