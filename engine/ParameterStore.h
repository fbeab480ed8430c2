#pragma once

#include "engine/Engine.h"
#include "engine/ParameterSource.h"

namespace brantix
{
// Plain settings for an engine driven without a host (tests, benchmarks,
// offline renders): changed on the thread that drives the engine, read by it
// as a host's parameters would be.
class ParameterStore : public ParameterSource
{
public:
    // Connects itself to `engine`, which then reads these values.
    explicit ParameterStore (Engine& engine) noexcept;

    // Changes any settings: all are read again before the next frame.
    template <typename Change>
    void change (Change&& edit) noexcept
    {
        edit (values);
        target.settingsWritten();
        target.glideTargetWritten();
    }

    // Moves one of the four glide targets: the engine's frame watch finds it.
    void moveTarget (float EngineParameters::*glideTarget, float value) noexcept
    {
        values.*glideTarget = value;
        target.glideTargetWritten();
    }

    void readAll (EngineParameters& into, bool) noexcept override { into = values; }
    void readGlideTargets (EngineParameters& into) noexcept override;

private:
    Engine& target;
    EngineParameters values;
};
} // namespace brantix
