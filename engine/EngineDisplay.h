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

    // The sequencer steps that are active, while the engine has processed
    // less than a fifth of a second since the last refresh request.
    std::array<bool, numSteps> stepLamps {};

    // An update is due before the next frame: something moves (modulation or
    // a glide) or a setting changed.
    bool busy = false;
};

} // namespace brantix
