#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/Relaxed.h"
#include "shell/BypassFade.h"
#include "shell/DryDelay.h"
#include "shell/HalfBandOversampler.h"
#include "shell/SettingsDocument.h"

#include <array>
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
// The carried settings are shared with other threads under settingsLock; the
// chosen oversampling factor is a relaxed atomic the audio thread follows.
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

    // Oversampling: the engine runs at 1, 2, 4 or 8 times the host rate. The
    // choice is the settings document's `oversampling` attribute, not a
    // parameter: the latency hosts compensate changes with it.
    static constexpr const char* oversamplingAttribute = "oversampling";
    static constexpr int oversamplingFactors[] { 1, 2, 4, 8 };
    static bool isOversamplingFactor (int factor) noexcept;
    // The factor a document's attribute names: 1 for anything but "2", "4" or "8".
    static int oversamplingFromText (const String& text);

    // Chooses the factor (others are ignored), keeps it in the settings and
    // reports its latency to the host. Message thread; the audio thread takes
    // the prepared oversampler up at its next block.
    void setOversampling (int factor);
    // The factor chosen last. Any thread.
    int getOversampling() const noexcept { return requestedOversampling.load(); }
    // The latency in host samples that `factor` adds (0 at 1x).
    int latencyForOversampling (int factor) const noexcept;

    // The factor the audio thread runs at. Audio thread (and tests).
    int oversamplingFactor = 1;
    // Longest block, in host samples, the oversamplers take in one go.
    int64 maxBlockSize = 512;

    // Longest block the oversampled path handles in one go.
    static constexpr int maxFramesPerBlock = 524288;

protected:
    // Applies a loaded document's `oversampling` attribute; an invalid one is dropped.
    void applyOversamplingSetting();
    // The next block takes the host's bypass state at once (after a prepare).
    void restartBypassFade() noexcept { bypassFade.reset(); }

private:
    void process (AudioBuffer<float>& buffer, bool bypassed);
    // Frames [start, start + numFrames) of the block through the engine.
    void processRange (AudioBuffer<float>& buffer, int start, int numFrames, int ins, int outs);

    // The input for the bypass fade, a chunk of the block at a time, delayed
    // as the oversampled path delays the processed signal so the two line up.
    static constexpr int dryChunk = 256;
    float dry[brantix::DryDelay::maxChannels][dryChunk] {};
    brantix::DryDelay dryDelay;
    brantix::BypassFade bypassFade;

    // 2x, 4x and 8x, prepared for every factor up front so that a switch on
    // the audio thread allocates nothing. Rebuilt only in prepareToPlay.
    std::array<std::unique_ptr<brantix::HalfBandOversampler>, 3> oversamplers;
    std::array<int, 3> oversamplingLatency {};
    int oversamplerChannels = 0;
    brantix::Relaxed<int> requestedOversampling { 1 };

    void buildOversamplers (int numChannels, int64 longestBlock);
    static size_t oversamplerIndex (int factor) noexcept;
    // Audio thread: takes up the requested factor when it can run it.
    void followOversamplingRequest (int numChannels) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorBrantix)
};

} // namespace juce
