// Copies the LFO and step parameters into the engine's plain settings and
// decides once which of them are neutral.

#include "engine/Engine.h"

#include <cmath>

namespace brantix
{
namespace
{
// A depth away from neutral by more than this makes the engine run every frame.
constexpr float neutralDepth = 0.01f;

inline bool isActiveDepth (float depth) noexcept
{
    return depth < -neutralDepth || depth > neutralDepth;
}

// A step this close to its middle neither shifts the cutoffs nor keeps the
// engine running.
constexpr float neutralStep = 0.001f;

inline bool isUsedStep (float centred) noexcept
{
    return centred < -neutralStep || centred > neutralStep;
}
} // namespace

void Engine::readModulationSettings (const EngineParameters& parameters) noexcept
{
    state.anyLfoSteered = false;
    for (size_t i = 0; i < (size_t) numLfos; ++i)
    {
        const auto& values = parameters.lfos[i];
        auto& s = state.lfoSettings[i];
        s.sync = choiceIndex (values.sync, syncTypeSteps);
        s.shape = choiceIndex (values.shape, lfoShapeSteps);
        s.speed = values.speed;
        s.curve = values.curve;
        s.phaseOffset = values.phase;
        const int noteValue = choiceIndex (values.noteValue, numNoteValues);
        s.noteLength = noteValueLengths[(size_t) (noteValue < 0 ? 0 : (noteValue < numNoteValues ? noteValue : numNoteValues - 1))];

        const float targets[] { values.toHpFreq, values.toLpFreq, values.toHpReso, values.toLpReso };
        s.depthsActive = false;
        s.depthsZero = true;
        for (size_t t = 0; t < 4; ++t)
        {
            const float depth = 2.0f * targets[t] - 1.0f;
            s.depths[t] = depth;
            s.depthsActive = s.depthsActive || isActiveDepth (depth);
            s.depthsZero = s.depthsZero && depth == 0.0f;  // NaN is not zero
        }

        s.ringDepth = 2.0f * values.toNextLfo - 1.0f;
        s.ringActive = isActiveDepth (s.ringDepth);

        // "Wobbly" (1), "Drunk" (2) and "Tempo" (3) steer the rate at every
        // update; only the first two wobble.
        state.anyLfoSteered = state.anyLfoSteered || steersRate (s.sync);
        if (s.sync != (int) SyncType::wobbly && s.sync != (int) SyncType::drunk)
        {
            state.wobbleIncrement[i] = 0.0f;
            state.wobbleAmount[i] = 0.0f;
        }

        if (s.curve != state.lfoCache[i].curve)
        {
            state.lfoCache[i].curve = s.curve;
            state.lfos[i].curvePower = 1.0f / std::exp ((2.0f * s.curve - 1.0f) * 1.7f);
        }
    }

    // Quiet: nothing but the phases moves (sync "Time" or an index without
    // an entry; "Wobbly", "Drunk" and "Tempo" steer the rate).
    for (size_t i = 0; i < (size_t) numLfos; ++i)
    {
        auto& s = state.lfoSettings[i];
        const auto& previous = state.lfoSettings[(i + (size_t) numLfos - 1) % (size_t) numLfos];
        s.quiet = s.depthsZero && ! steersRate (s.sync) && ! previous.ringActive;
    }

    auto& steps = state.stepSettings;
    steps.offset = seqOffsetQuarterNotes (parameters.seqOffset);
    steps.anyUsed = false;
    for (size_t j = 0; j < (size_t) numSteps; ++j)
    {
        const float h = parameters.stepToHpFreq[j] - 0.5f;
        const float l = parameters.stepToLpFreq[j] - 0.5f;
        steps.used[j] = isUsedStep (h) || isUsedStep (l);
        steps.anyUsed = steps.anyUsed || steps.used[j];

        // Squared response: small values are fine-grained.
        steps.hpTerm[j] = std::abs (h) * h * 20.0f;
        steps.lpTerm[j] = std::abs (l) * l * 20.0f;
    }
    state.stepPattern = -1;
}
} // namespace brantix
