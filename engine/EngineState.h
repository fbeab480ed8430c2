#pragma once

#include "engine/ButterworthFilter.h"
#include "engine/GrungeLadder.h"
#include "engine/ResonancePeak.h"
#include "engine/SlewValue.h"

#include <cmath>
#include <cstdint>

namespace brantix
{
// The driver's state between frames: the four glides toward the filter
// targets, the decoded slopes and the filter objects of both filter types.
// Audio thread only.
struct EngineState
{
    SlewValue hpFreqSmoother, lpFreqSmoother, hpResoSmoother, lpResoSmoother;

    std::int32_t hpOrder = 0;
    std::int32_t lpOrder = 0;
    float hpPeakBandwidth = 1.0f;
    float lpPeakBandwidth = 1.0f;
    float hpPeakAmount = 0.0f;
    float lpPeakAmount = 0.0f;

    // Position p maps to 5 * 8000^p Hz.
    float freqLogScale = 8.9871969f;   // ln 8000
    float freqLogOffset = 1.6094379f;  // ln 5

    // Set during an update when any modulation source is away from neutral.
    bool modulationActive = false;

    // The host transport as the last update read it.
    double hostTempo = 0.0;
    double hostPosition = 0.0;

    ButterworthFilter hpFilter, lpFilter;
    ResonancePeak hpPeak, lpPeak;
    GrungeLadder hpLadder, lpLadder;
};
} // namespace brantix
