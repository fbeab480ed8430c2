#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "shell/SettingsDocument.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace juce
{

// One stereo frame as the engine sees it.
struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};

// Base of the vendor's effect processors: turns the framework's block callback
// into a per-frame stereo engine, decides when the engine refreshes its control
// state, and keeps the settings document.
//
// Members touched by other threads (host, editor) are relaxed atomics: each is
// one value, and no ordering between them is relied on.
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
    void processBlock (AudioBuffer<float>& buffer, MidiBuffer& midi) override;

    void getStateInformation (MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The engine's refresh of its control state; runs on the audio thread
    // before the frame it prepares.
    virtual void updateEngine() = 0;

    // One frame of audio processing on the audio thread.
    virtual StereoSample processStereoSample (StereoSample input) = 0;

    // Called once per block before the first frame.
    virtual void beginBlock (AudioBuffer<float>& buffer, int framesToProcess);

    // Asks for updateEngine before the next processed frame. Any thread.
    void requestRefresh() noexcept
    {
        refreshRequested.store (true, std::memory_order_relaxed);
        samplesSinceReset.store (0, std::memory_order_relaxed);
    }

    // Inserts or replaces one carried attribute. Any non-audio thread.
    void setSetting (const String& key, const String& value);
    // One carried attribute, empty when absent. Any non-audio thread.
    String getSetting (const String& key);

    // Last valid host sample rate; the engine runs at this times oversamplingFactor.
    std::atomic<double> engineSampleRate { 96000.0 };

    // Free-running frame counter; its wrap to 0 forces a periodic refresh.
    // Audio thread only.
    uint16 samplesSinceRefresh = 0;

    std::atomic<bool> refreshRequested { true };

    // Frames processed since the last refresh request; saturates instead of
    // wrapping so that "long ago" stays long ago.
    std::atomic<int32> samplesSinceReset { 0 };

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

    // Runs the frames of one block (or one oversampled chunk) in place.
    virtual void processFrames (float* const* channels, int numFrames, int ins, int outs);

    // The frame loop. `operations` provides updateEngine and
    // processStereoSample: this processor's virtual ones, or a processor's
    // own, called directly so that the compiler can inline them.
    template <typename Operations>
    void runFrames (Operations& operations, float* const* channels, int numFrames, int ins, int outs)
    {
        float* left = channels[0];
        float* right = outs >= 2 ? channels[1] : nullptr;
        const float* rightIn = ins >= 2 ? channels[1] : nullptr;
        auto& base = *this;

        for (int i = 0; i < numFrames; ++i)
        {
            StereoSample input;
            input.left = clampInput (left[i], -30.0f, 20.0f);
            input.right = rightIn != nullptr ? clampInput (rightIn[i], -20.0f, 20.0f) : input.left;

            // A plain load and store, not a locked increment: that alone would
            // cost as much as the rest of an idle frame. Another thread's reset
            // that lands between the two is lost here, but every reset comes
            // with a refresh request, and the refresh below counts from this frame.
            const auto sinceReset = base.samplesSinceReset.load (std::memory_order_relaxed);
            if (sinceReset < std::numeric_limits<int32>::max())
                base.samplesSinceReset.store (sinceReset + 1, std::memory_order_relaxed);

            ++base.samplesSinceRefresh;

            // A request raised between the test and the clear is served by
            // this very refresh, which reads the current parameters.
            const bool requested = base.refreshRequested.load (std::memory_order_relaxed);
            if (requested || base.samplesSinceRefresh == 0)
            {
                base.refreshRequested.store (false, std::memory_order_relaxed);
                if (requested)
                    base.samplesSinceReset.store (1, std::memory_order_relaxed);
                operations.updateEngine();
            }

            const auto output = operations.processStereoSample (input);

            left[i] = output.left;
            if (right != nullptr)
                right[i] = output.right;
        }
    }

private:
    // A NaN sample (a glitch upstream) is silence, not a jump to a limit.
    static float clampInput (float x, float lo, float hi) noexcept
    {
        if (std::isnan (x))
            return 0.0f;
        if (x < lo)
            return lo;
        return x > hi ? hi : x;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorBrantix)
};

} // namespace juce
