#pragma once

#include "engine/EngineDisplay.h"
#include "engine/EngineParameters.h"
#include "engine/EngineState.h"
#include "engine/Relaxed.h"

#include <atomic>
#include <cstdint>

namespace brantix
{
// What a host reported of its transport at the start of a block.
struct TransportReport
{
    bool answered = false;  // false: no play head, or the query failed
    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0;
    int numerator = 4;
    int denominator = 4;
};

// The filter engine: two resonant filters, six LFOs and the step sequencer,
// driven frame by frame. Plain C++ without the framework; the processor feeds
// it parameter values as plain numbers and decides when it updates.
//
// Everything here runs on the audio thread, except `display()` and
// `requestLfoRestart()`, which any thread may call.
class Engine
{
public:
    Engine();

    // The rate the frames run at (the host's rate times any oversampling).
    void prepare (double frameRate) noexcept { controlRate = frameRate; }
    double rate() const noexcept { return controlRate; }

    // The host's transport for the block that starts; `frameRate` carries
    // its position on frame by frame.
    void beginBlock (int numFrames, const TransportReport& report, double frameRate) noexcept;

    // The control update before a frame. `settingsChanged`: parameters other
    // than the four glide targets may have changed since the last update, so
    // the LFO, step and slope settings are read again. Returns true when the
    // engine must update again before the next frame (something still moves).
    bool update (const EngineParameters& parameters, bool settingsChanged) noexcept;

    // True when one of the four glide targets moved since it was last
    // checked. Checks them in turn and stops at the first that moved: the
    // others are checked on a later call.
    bool glideTargetMoved (const EngineParameters& parameters) noexcept;

    // One frame, in place.
    void processFrame (float& left, float& right) noexcept
    {
        ++state.framesIntoBlock;
        double l = left, r = right;
        state.chain.process (l, r);
        state.crossfade.process (left, right, l, r);
        left = (float) l;
        right = (float) r;
    }

    // Restarts LFO `index` from phase 0 at the next update. Any thread.
    void requestLfoRestart (int index) noexcept;
    std::uint32_t pendingLfoRestarts() const noexcept { return lfoRestarts.load (std::memory_order_relaxed); }

    // What the editor shows, as last published; asks for a fresh copy at the
    // next update. `busy` is left to the caller, which schedules the updates.
    EngineDisplay display() const noexcept;

    // Control updates since construction (tests and benchmarks).
    std::int64_t updateCount() const noexcept { return updates; }

    // The whole state, read-only, for tests that check the engine's inner
    // workings (glides, decoded slopes, filter designs).
    const EngineState& inspect() const noexcept { return state; }

    // Reproducible random walks (tests): LFO k draws from `seed + k`.
    void seedLfos (std::uint32_t seed) noexcept;

private:
    void readModulationSettings (const EngineParameters& parameters) noexcept;
    void decodeSlopes (const EngineParameters& parameters) noexcept;
    void runLfoPrePass() noexcept;
    void runSequencer (float& seqHp, float& seqLp) noexcept;
    void runLfoPass (float (&sums)[4]) noexcept;
    void setupLfo (int index, float sampleRate, float factor, float tempoRate) noexcept;
    void lockLfosToHost (float sampleRate, float multiplier) noexcept;
    void restartLfos() noexcept;
    void publishDisplay() noexcept;

    // Applies newly decoded slopes or filter type to the chain, fading from
    // the chain as it was; waits while a fade is running.
    void switchChain (FilterType type) noexcept;

    EngineState state;
    double controlRate = 96000.0;
    std::int64_t updates = 0;

    // The four glide targets as last checked; -1e20 so the first check finds
    // them moved. NaN never counts as a move.
    std::array<float, 4> watchedTargets { -1.0e20f, -1.0e20f, -1.0e20f, -1.0e20f };

    // Shared with other threads.
    std::atomic<std::uint32_t> lfoRestarts { 0 };
    mutable Relaxed<bool> displayWanted { true };
    std::array<Relaxed<float>, numLfos> shownLfoOutputs {};
    std::array<Relaxed<bool>, numSteps> shownSteps {};
};
} // namespace brantix
