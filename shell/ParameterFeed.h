#pragma once

#include "engine/EngineParameters.h"
#include "parameters/ParameterSet.h"

#include <array>
#include <atomic>
#include <functional>
#include <vector>

// Hands the engine the parameter values it reads as plain numbers. Every
// write a host or the editor announces lands here at once (any thread); the
// audio thread copies what changed into the engine's values before an update.
//
// The four glide targets are watched frame by frame by the engine, so their
// writes only raise a flag; a write to any other parameter the engine reads
// also asks for a refresh before the next frame.
class ParameterFeed : private juce::AudioProcessorParameter::Listener
{
public:
    // Listens to the parameters of `set`, registered with `processor`.
    // `refresh` asks for an engine update before the next frame.
    ParameterFeed (brantix::ParameterSet& set, juce::AudioProcessor& processor, std::function<void()> refresh);
    ~ParameterFeed() override;

    // Copies every parameter again: after writes nobody announced (a loaded
    // document), and at the engine's periodic refresh. Any thread.
    void reloadAll() noexcept;

    // The parameters' current values as the engine reads them. Any thread.
    brantix::EngineParameters snapshot() const noexcept;

    // Audio thread. True once after settings other than the glide targets
    // were written.
    bool takeSettingsChange() noexcept
    {
        return settingsChanged.load (std::memory_order_relaxed)
            && settingsChanged.exchange (false, std::memory_order_acquire);
    }

    // Audio thread: the values for an update; everything when `all`, else
    // only the glide targets, which may move at every frame.
    const brantix::EngineParameters& valuesForUpdate (bool all) noexcept;

    // Audio thread: the glide targets as written last, when any was written
    // since the last call that did not ask to look again; else null.
    const brantix::EngineParameters* writtenGlideTargets() noexcept
    {
        if (! glideWritten.load (std::memory_order_relaxed)
            || ! glideWritten.exchange (false, std::memory_order_acquire))
            return nullptr;
        copyGlideTargets();
        return &values;
    }

    // Audio thread: the glide targets are to be looked at again next frame.
    void lookAgain() noexcept { glideWritten.store (true, std::memory_order_relaxed); }

private:
    void parameterValueChanged (int index, float) override;
    void parameterGestureChanged (int, bool) override {}
    void copyGlideTargets() noexcept;

    struct Binding
    {
        juce::AudioParameterFloatBrantix* parameter = nullptr;
        float* field = nullptr;  // in `values`
        bool glide = false;
    };

    // By parameter index; parameters the engine does not read have no field.
    std::vector<Binding> bindings;
    std::vector<std::atomic<float>> latest;
    std::array<int, 4> glideIndexes {};

    brantix::EngineParameters values;  // audio thread
    std::function<void()> requestRefresh;

    std::atomic<bool> settingsChanged { true };
    std::atomic<bool> glideWritten { true };
};
