// The tests' one window into the engine: what they check of its inner
// workings (glides, the filter path, LFO phases, the schedule's counters) is
// read here, so the engine's public interface stays what the plug-in uses.
#pragma once

#include "engine/Engine.h"

#include <cstdint>

class MainAudioProcessor;

namespace brantix
{
struct EngineProbe
{
    static const Glides& glides (const Engine& e) noexcept { return e.glides; }
    static const FilterChain& chain (const Engine& e) noexcept { return e.path.chain; }
    static bool fading (const Engine& e) noexcept { return e.path.crossfade.isActive(); }
    static const Lfo& lfo (const Engine& e, int k) noexcept { return e.lfos.lfo (k); }
    static std::int64_t updates (const Engine& e) noexcept { return e.updates; }
    static bool refreshRequested (const Engine& e) noexcept { return e.refreshRequested.load(); }
    static std::int32_t samplesSinceReset (const Engine& e) noexcept { return e.samplesSinceReset.load(); }
    // Sets the request flag and the frame count as another thread's racing
    // writes could leave them.
    static void setRefreshState (Engine& e, bool requested, std::int32_t framesSinceReset) noexcept
    {
        e.refreshRequested.store (requested);
        e.samplesSinceReset.store (framesSinceReset);
    }

    // Reproducible random walks: LFO k draws from `seed + k`.
    static void seedLfos (Engine& e, std::uint32_t seed) noexcept { e.lfos.seed (seed); }

    // The processor's engine (tests that link the plug-in's code).
    template <typename Processor>
    static Engine& engine (Processor& p) noexcept { return p.engine; }
    template <typename Processor>
    static const Engine& engine (const Processor& p) noexcept { return p.engine; }

    // An oscillator's inner state, for tests of one LFO on its own.
    static void setPhases (Lfo& lfo, float phase, float phase2, float phase3) noexcept
    {
        lfo.phases.lane[0] = phase;
        lfo.phases.lane[1] = phase2;
        lfo.phases.lane[2] = phase3;
    }
    static void setShape (Lfo& lfo, LfoShape shape) noexcept { lfo.setShape (shape); }
    static void setWalk (Lfo& lfo, float walk) noexcept { lfo.walkValue = walk; }
    static SlewValue& smoother (Lfo& lfo) noexcept { return lfo.outputSmoother; }
    static float increment (const Lfo& lfo) noexcept { return lfo.increments.lane[0]; }
    static float increment2 (const Lfo& lfo) noexcept { return lfo.increments.lane[1]; }
    static float walk (const Lfo& lfo) noexcept { return lfo.walkValue; }
    static float walkStep (const Lfo& lfo) noexcept { return lfo.walkStep; }
};
} // namespace brantix
