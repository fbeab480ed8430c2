#pragma once

#include "engine/EngineParameters.h"
#include "engine/Lfo.h"
#include "engine/Modes.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace brantix
{
// What the LFOs need of the host's transport and the frame rate at an update.
struct LfoClock
{
    double frameRate = 0.0;
    bool hostAvailable = false;  // the host reports a position
    double tempo = 0.0;          // bpm; 0 without a host position
    double position = 0.0;       // quarter notes
    int numerator = 4;
    int denominator = 4;
};

// The six LFOs: their settings, the slow wobble of each one's rate, the ring
// in which each LFO modulates the next one's rate, the tempo lock and the
// bar-locked shapes. Audio thread only.
class LfoBank
{
public:
    // Takes the LFO settings and decides once which LFOs are neutral.
    void configure (const std::array<EngineParameters::Lfo, numLfos>& settings) noexcept;

    // Restarts the LFOs at the transport: the tempo-locked ones while the
    // host reports no position, the others when it plays from the start.
    void followTransport (bool noPosition, bool playsFromStart) noexcept;

    // Restarts the LFOs whose bit is set (bit k: LFO k).
    void restart (std::uint32_t which) noexcept;

    // Before the steps: wobble increments and tempo resynchronisation.
    void prePass (const LfoClock& clock) noexcept;

    // Advances every LFO, adds its outputs times its depths to the four sums
    // (hp freq, lp freq, hp reso, lp reso) and sets the new rates. True when
    // a depth is away from neutral (the engine must update every frame).
    bool run (float (&sums)[4], const LfoClock& clock) noexcept;

    // LFO k's output for display, without touching its smoother.
    float shownOutput (int k) const noexcept { return lfos[(size_t) k].peekOutput(); }

    const Lfo& lfo (int k) const noexcept { return lfos[(size_t) k]; }

    // Reproducible random walks: LFO k draws from `seed + k`.
    void seed (std::uint32_t seed) noexcept;

private:
    struct Settings
    {
        SyncType sync = SyncType::time;
        LfoShape shape = LfoShape::triangle;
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

    // Results of the transcendental functions, kept with their inputs: the
    // same inputs give the same result without computing it again.
    struct Cache
    {
        float curve = std::nanf ("");
        float speed = std::nanf ("");
        float factor = std::nanf ("");
        float freeRate = 0.0f;
        SyncType wobbleSync = SyncType::time;
        bool wobbleKnown = false;
        float wobbleSpeed = std::nanf ("");
        double wobbleRate = 0.0;
        float wobbleIncrement = 0.0f;

        // Inputs of the last set-up (NaN never matches).
        bool setupKnown = false;
        LfoShape setupShape = LfoShape::sine;
        float setupSampleRate = std::nanf ("");
        float setupFactor = std::nanf ("");
        float setupTempoRate = std::nanf ("");
        float setupSpeed = std::nanf ("");
    };

    // One lane per LFO, rounded up to whole registers of four.
    static constexpr int lanes = (numLfos + 3) / 4 * 4;

    // Each LFO's slow oscillator that wobbles its rate ("Wobbly", "Drunk"),
    // lane k for LFO k (the lanes past the last LFO stay 0).
    struct Wobbles
    {
        alignas (16) float phase[lanes] {};
        alignas (16) float increment[lanes] {};
        alignas (16) float amount[lanes] {};
    };

    // What the busy pass needs of the settings, lane k for LFO k, so that it
    // takes every LFO's rate factor side by side. Set when the settings are read.
    struct RateLanes
    {
        alignas (16) float ringDepth[lanes] {};  // the ring depth into LFO k (the previous LFO's)
        alignas (16) float ringOn[lanes] {};     // 1 where that ring is active
        alignas (16) float tempoOn[lanes] {};    // 1 where LFO k follows the tempo
        alignas (16) float speed[lanes] {};
    };

    // run() one LFO after the other, for all but the quietest banks.
    bool runEach (float (&sums)[4], const LfoClock& clock) noexcept;

    // run() for a bank of busy LFOs and LFOs that only turn (see `busyLfos`):
    // every output first, their curves two at a time, then every rate, the
    // exponentials two at a time. The same arithmetic as runEach.
    bool runBusy (float (&sums)[4], const LfoClock& clock) noexcept;

    bool isSetupCurrent (size_t i, float sampleRate, float factor, float tempoRate) const noexcept;
    void setup (size_t i, float sampleRate, float factor, float tempoRate, const LfoClock& clock) noexcept;
    void lockToHost (float sampleRate, float multiplier, const LfoClock& clock) noexcept;

    std::array<Lfo, numLfos> lfos;
    std::array<Settings, numLfos> settings {};
    std::array<Cache, numLfos> caches {};
    Wobbles wobbles;
    RateLanes rateLanes;
    bool anySteered = false;  // a sync that works at every update: "Wobbly", "Drunk", "Tempo"
    std::uint32_t tempoLfos = 0;  // bit k: LFO k follows the tempo

    // Bit k: LFO k is quiet, its set-up current and it only turns (see
    // Lfo::turnsPlainly), so that a pass only advances its phases. Set by a
    // pass that found it so; cleared when the settings are read, the frame
    // rate changes or the host lock writes the increments.
    std::uint32_t plainlyTurning = 0;
    float plainFrameRate = 0.0f;

    // Bit k: LFO k is not quiet and not bar-locked: runBusy may take it. It
    // may while every other LFO only turns, after a runEach pass (which sets
    // the shapes and the frame rate's step) at the same frame rate.
    std::uint32_t busyLfos = 0;
    bool anyDepthActive = false;
    bool busyReady = false;
    float busyFrameRate = 0.0f;
    bool busyRan = false;  // runBusy gave rates the set-up caches do not know

    // The last LFO's output in the last pass and what it was computed from:
    // the ring into the first LFO reuses it while nothing changed.
    bool lastOutputKnown = false;
    Lfo::OutputInputs lastInputs {};
    float lastOutput = 0.0f;
};
} // namespace brantix
