#pragma once

#include "engine/Modes.h"

#include <array>

namespace brantix
{
// What the editor shows of the running engine, read on the message thread.
struct EngineDisplay
{
    // Each LFO's output now: nominally -1..1, but extreme rates and the
    // smoothed shapes can leave that range, and NaN settings give NaN.
    std::array<float, numLfos> lfoOutputs {};

    // The sequencer steps that are active and were active within the last
    // fifth of a second of processing.
    std::array<bool, numSteps> stepLamps {};

    // The engine updates every frame: something moves (modulation or a glide).
    bool busy = false;
};

// The one thing the editor asks of the engine: served before the next frame,
// together with a refresh of the engine's control state.
struct EditorRequest
{
    int restartLfo = -1;  // an LFO (0..5) to restart from phase 0, or -1
};
} // namespace brantix
