#pragma once

#include "engine/Engine.h"
#include "engine/EngineParameters.h"
#include "parameters/ParameterSet.h"

#include <atomic>
#include <vector>

// The engine's source of settings in the plug-in: every write a host or the
// editor announces lands here at once (any thread) and is announced to the
// engine; the engine reads the values, converted to its own units, when its
// schedule calls for them.
//
// Writes to the four glide targets only mark them written: the engine
// compares them frame by frame. A write to any other parameter the engine
// reads asks it for an update before the next frame.
class ParameterFeed : public brantix::ParameterSource,
                      private juce::AudioProcessorParameter::Listener
{
public:
    // Listens to the parameters of `set`, registered with `processor`, and
    // connects itself to `engine`.
    ParameterFeed (brantix::ParameterSet& set, juce::AudioProcessor& processor, brantix::Engine& engine);
    ~ParameterFeed() override;

    // Copies every parameter again after writes nobody announced (a loaded
    // document) and tells the engine. Any thread.
    void reloadAll() noexcept;

    // The parameters' current values in the engine's units. Any thread.
    brantix::EngineParameters snapshot() const noexcept;

    // Audio thread, called by the engine.
    void readAll (brantix::EngineParameters& into, bool fromScratch) noexcept override;
    void readGlideTargets (brantix::EngineParameters& into) noexcept override;

private:
    void parameterValueChanged (int index, float) override;
    void parameterGestureChanged (int, bool) override {}
    void copyLatest() noexcept;

    struct Binding
    {
        juce::AudioParameterFloatBrantix* parameter = nullptr;
        bool glide = false;
    };

    const brantix::ParameterSet& parameters;
    brantix::Engine& engine;

    // By parameter index; parameters the engine does not read have none.
    std::vector<Binding> bindings;
    std::vector<std::atomic<float>> latest;
};
