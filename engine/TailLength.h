#pragma once

#include "engine/EngineParameters.h"

namespace brantix
{
// How long the filters may ring after the input stops, in seconds: a bound
// for hosts that stop processing when the input ends (offline bounces,
// freezes). It takes the slowest each filter can be under the current
// settings, with every modulation at its deepest: the lowest cutoffs and the
// strongest resonances the LFOs and steps can reach. For each stage in the
// chain it counts the time its slowest pole needs to fall by the whole range
// the chain's gain can span, and adds them up.
double tailSeconds (const EngineParameters& parameters, double frameRate) noexcept;
} // namespace brantix
