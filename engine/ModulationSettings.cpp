// Copies the LFO and step parameters into the engine's plain settings and
// decides once which of them are neutral.

#include "shell/MainAudioProcessor.h"

#include <cmath>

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

void MainAudioProcessor::readModulationSettings() noexcept
{
    anyLfoSteered = false;
    for (size_t i = 0; i < (size_t) numLfos; ++i)
    {
        auto& s = lfoSettings[i];
        s.sync = lfoSync[i]->getChoiceIndex();
        s.shape = lfoShape[i]->getChoiceIndex();
        s.speed = lfoSpeed[i]->get();
        s.curve = lfoCurve[i]->get();
        s.phaseOffset = lfoPhase[i]->get();
        s.noteLength = noteLengths[(size_t) juce::jlimit (0, numNoteLengths - 1, lfoMode[i]->getChoiceIndex())];

        const juce::AudioParameterFloatBrantix* targets[] { lfoToHpFreq[i], lfoToLpFreq[i], lfoToHpReso[i], lfoToLpReso[i] };
        s.depthsActive = false;
        s.depthsZero = true;
        for (size_t t = 0; t < 4; ++t)
        {
            const float depth = 2.0f * targets[t]->get() - 1.0f;
            s.depths[t] = depth;
            s.depthsActive = s.depthsActive || isActiveDepth (depth);
            s.depthsZero = s.depthsZero && depth == 0.0f;  // NaN is not zero
        }

        s.ringDepth = 2.0f * lfoToNextLfo[i]->get() - 1.0f;
        s.ringActive = isActiveDepth (s.ringDepth);

        // "Wobbly" (1), "Drunk" (2) and "Tempo" (3) steer the rate at every
        // update; only the first two wobble.
        anyLfoSteered = anyLfoSteered || (s.sync >= 1 && s.sync <= 3);
        if (s.sync != 1 && s.sync != 2)
        {
            wobbleIncrement[i] = 0.0f;
            wobbleAmount[i] = 0.0f;
        }

        if (s.curve != lfoCache[i].curve)
        {
            lfoCache[i].curve = s.curve;
            lfos[i].curvePower = 1.0f / std::exp ((2.0f * s.curve - 1.0f) * 1.7f);
        }
    }

    // Quiet: nothing but the phases moves (sync "Time" or an index without
    // an entry; "Wobbly", "Drunk" and "Tempo" steer the rate).
    for (size_t i = 0; i < (size_t) numLfos; ++i)
    {
        auto& s = lfoSettings[i];
        const auto& previous = lfoSettings[(i + (size_t) numLfos - 1) % (size_t) numLfos];
        s.quiet = s.depthsZero && (s.sync < 1 || s.sync > 3) && ! previous.ringActive;
    }

    auto& steps = stepSettings;
    steps.offset = seqOffset->rangeStart + (seqOffset->rangeEnd - seqOffset->rangeStart) * seqOffset->get();
    steps.anyUsed = false;
    for (size_t j = 0; j < (size_t) numSteps; ++j)
    {
        const float h = seqToHpFreq[j]->get() - 0.5f;
        const float l = seqToLpFreq[j]->get() - 0.5f;
        steps.used[j] = isUsedStep (h) || isUsedStep (l);
        steps.anyUsed = steps.anyUsed || steps.used[j];

        // Squared response: small values are fine-grained.
        steps.hpTerm[j] = std::abs (h) * h * 20.0f;
        steps.lpTerm[j] = std::abs (l) * l * 20.0f;
    }
    stepPattern = -1;
}
