#pragma once

#include "engine/Modes.h"

#include <array>

namespace brantix
{
// The settings the engine runs on, in the engine's own units. Cutoffs, the
// LFO speed and the resonances stay positions on their scales (0..1) because
// the glides and the modulation move them on those scales; everything else is
// a physical amount, a length in quarter notes or a mode. Whatever a host
// wrote arrives here, NaN included: the engine copes.
struct EngineParameters
{
    // The four values the cutoff and resonance glides chase: cutoff positions
    // on the 5 Hz .. 40 kHz logarithmic scale (see `cutoffHz`), resonances
    // 0..1 (the Grunge Ladder takes them as its drive).
    float hpFreq = 0.0f;
    float hpReso = 0.0f;
    float lpFreq = 1.0f;
    float lpReso = 0.0f;

    Slope hpSlope = Slope::db12;
    Slope lpSlope = Slope::db12;
    FilterType filterType = FilterType::butterworth;

    struct Lfo
    {
        float speed = 0.5f;         // position on the free rate's scale (see `lfoRateHz`)
        float noteLength = 64.0f;   // quarter notes per cycle: "Tempo" sync and the bar-locked shapes
        float phase = 0.5f;         // 0..1; 0.5 puts the tempo-locked cycle on the beat
        LfoShape shape = LfoShape::triangle;
        float curve = 0.0f;         // -1..1; 0 is straight
        SyncType sync = SyncType::time;
        float toHpFreq = 0.0f;      // depths -1..1
        float toLpFreq = 0.0f;
        float toHpReso = 0.0f;
        float toLpReso = 0.0f;
        float toNextLfo = 0.0f;     // this LFO's depth on the next one's rate
    };
    std::array<Lfo, numLfos> lfos {};

    float seqOffset = 0.0f;                   // quarter notes added to the host position
    std::array<float, numSteps> stepToHpFreq {};  // -1..1
    std::array<float, numSteps> stepToLpFreq {};
};
} // namespace brantix
