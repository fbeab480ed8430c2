#pragma once

#include "engine/ChainCrossfade.h"
#include "engine/FilterChain.h"
#include "engine/HostTransport.h"
#include "engine/Lfo.h"
#include "engine/Modes.h"
#include "engine/SlewValue.h"
#include "engine/SlopeDesign.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace brantix
{
// The engine's state between frames: the modulators, the four glides toward
// the filter targets, the decoded slopes and the filter objects of both filter
// types. Audio thread only; the engine publishes what the editor shows.
struct EngineState
{
    std::array<Lfo, numLfos> lfos;

    // Each LFO's slow oscillator that wobbles its rate ("Wobbly", "Drunk").
    std::array<float, numLfos> wobblePhase {};
    std::array<float, numLfos> wobbleIncrement {};
    std::array<float, numLfos> wobbleAmount {};

    // Results of the LFOs' transcendental functions, kept with their inputs:
    // the same inputs give the same result without computing it again.
    struct LfoCache
    {
        float curve = std::nanf ("");
        float speed = std::nanf ("");
        float factor = std::nanf ("");
        float freeRate = 0.0f;
        int wobbleSync = -1;
        float wobbleSpeed = std::nanf ("");
        double wobbleRate = 0.0;
        float wobbleIncrement = 0.0f;

        // Inputs of the last set-up (NaN never matches).
        int setupShape = -1;
        float setupSampleRate = std::nanf ("");
        float setupFactor = std::nanf ("");
        float setupTempoRate = std::nanf ("");
        float setupSpeed = std::nanf ("");
    };
    std::array<LfoCache, numLfos> lfoCache {};

    // The LFO and step parameters as the control update uses them, copied
    // from the parameters when any of them changed and at every periodic
    // refresh. An update then reads plain numbers and knows at once which
    // LFOs and steps are neutral, instead of decoding 81 parameters per frame.
    struct LfoSettings
    {
        int sync = 0;
        int shape = 0;
        float speed = 0.0f;
        float curve = 0.0f;
        float phaseOffset = 0.0f;
        float noteLength = 4.0f;    // quarter notes per cycle for "Tempo" and the host lock
        float depths[4] {};         // -1..1 on hp freq, lp freq, hp reso, lp reso
        float ringDepth = 0.0f;     // -1..1 on the next LFO's rate
        bool depthsActive = false;  // a depth beyond the neutral band: update every frame
        bool depthsZero = true;     // every depth exactly 0: the output adds nothing
        bool ringActive = false;
        bool quiet = false;         // depths zero, plain sync, no ring from the previous LFO
    };
    std::array<LfoSettings, numLfos> lfoSettings {};
    bool anyLfoSteered = false;  // a sync that works at every update: "Wobbly", "Drunk", "Tempo"

    struct StepSettings
    {
        float offset = 0.0f;                 // quarter notes
        std::array<bool, numSteps> used {};  // away from neutral on either side
        std::array<float, numSteps> hpTerm {};
        std::array<float, numSteps> lpTerm {};
        bool anyUsed = false;
    };
    StepSettings stepSettings;

    // The last LFO's output in the last pass and what it was computed from:
    // the ring into the first LFO reuses it while nothing changed.
    bool lastLfoOutputKnown = false;
    Lfo::OutputInputs lastLfoInputs {};
    float lastLfoOutput = 0.0f;

    // The frequency sums of the last step pattern (bit j: step j active);
    // -1 when the settings changed since. The lamps show `litPattern`.
    int stepPattern = -1;
    int litPattern = -1;
    float stepSumHp = 0.0f;
    float stepSumLp = 0.0f;

    HostTransport transport;
    int framesIntoBlock = 0;

    SlewValue hpFreqSmoother, lpFreqSmoother, hpResoSmoother, lpResoSmoother;

    // The slope values last decoded (NaN: none yet, and never equal), and
    // what they decode to: order and resonance-peak bandwidth in octaves.
    using Slope = SlopeDesign;
    float decodedHpMode = std::nanf ("");
    float decodedLpMode = std::nanf ("");
    Slope decodedHpSlope, decodedLpSlope;

    // The bandwidths of the slopes in use (they change with the chain's orders).
    float hpPeakBandwidth = 1.0f;
    float lpPeakBandwidth = 1.0f;

    // Set during an update when any modulation source is away from neutral.
    bool modulationActive = false;

    // The host transport at the frame being prepared.
    double hostTempo = 0.0;
    double hostPosition = 0.0;

    // The chain in use; while a switch of slope or type fades in, the fade
    // runs a copy of the chain as it was. A switch that arrives during a fade
    // waits for it to finish (`chainSwitchWaiting`). The first decoded
    // settings apply at once (`chainDecoded`).
    FilterChain chain;
    ChainCrossfade crossfade;
    bool chainDecoded = false;
    bool chainSwitchWaiting = false;
};
} // namespace brantix
