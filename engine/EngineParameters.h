#pragma once

#include "engine/Modes.h"

#include <array>

namespace brantix
{
// The parameter values the engine reads, as the host sees them: normalised
// 0..1 (or whatever a host wrote, NaN included; the engine copes). The shell
// copies them from the parameters when they change.
struct EngineParameters
{
    // The four values the cutoff and resonance glides chase.
    float hpFreq = 0.0f;
    float hpReso = 0.0f;
    float lpFreq = 1.0f;
    float lpReso = 0.0f;

    float hpMode = 2.0f / (float) (slopeSteps - 1);
    float lpMode = 2.0f / (float) (slopeSteps - 1);
    float filterType = 0.0f;

    struct Lfo
    {
        float speed = 0.5f;
        float noteValue = 0.0f;
        float phase = 0.5f;
        float shape = 1.0f / (float) (lfoShapeSteps - 1);
        float curve = 0.5f;
        float sync = 0.0f;
        float toHpFreq = 0.5f;
        float toLpFreq = 0.5f;
        float toHpReso = 0.5f;
        float toLpReso = 0.5f;
        float toNextLfo = 0.5f;  // this LFO's depth on the next one's rate
    };
    std::array<Lfo, numLfos> lfos {};

    float seqOffset = 0.5f;
    std::array<float, numSteps> stepToHpFreq { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    std::array<float, numSteps> stepToLpFreq { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
};
} // namespace brantix
