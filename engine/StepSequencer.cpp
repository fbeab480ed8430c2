// The ten steps: square waves of 1 to 512 quarter notes locked to the host
// position; the active steps shift both cutoffs.

#include "engine/Engine.h"

#include <cmath>

namespace brantix
{
namespace
{
// Bit j set when step j is active: step j is active in the first half of each
// period of 2^j quarter notes.
int stepPatternAt (double position) noexcept
{
    // For a non-negative position, frac (position / 2^j) < 0.5 exactly when
    // bit j of floor (2 * position) is clear; one conversion gives all ten.
    if (position >= 0.0 && position < 1.0e15)
        return (int) (~(std::int64_t) (position * 2.0) & 0x3ff);

    int pattern = 0;
    double scale = 1.0;
    for (int j = 0; j < numSteps; ++j)
    {
        const double m = position * scale;
        if ((m - std::floor (m)) < 0.5)
            pattern |= 1 << j;
        scale *= 0.5;
    }
    return pattern;
}
} // namespace

void Engine::runSequencer (float& seqHp, float& seqLp) noexcept
{
    const auto& steps = state.stepSettings;
    const int pattern = stepPatternAt (state.hostPosition + 0.01 + (double) steps.offset);

    if (pattern != state.litPattern)
    {
        state.litPattern = pattern;
        for (size_t j = 0; j < (size_t) numSteps; ++j)
            shownSteps[j] = ((pattern >> j) & 1) != 0;
    }

    if (steps.anyUsed)
        state.modulationActive = true;

    // The sums change only with the pattern or the settings.
    if (pattern != state.stepPattern)
    {
        float hp = 0.0f, lp = 0.0f;
        for (size_t j = 0; j < (size_t) numSteps; ++j)
        {
            if (steps.used[j] && ((pattern >> j) & 1) != 0)
            {
                hp += steps.hpTerm[j];
                lp += steps.lpTerm[j];
            }
        }

        state.stepPattern = pattern;
        state.stepSumHp = hp > 2.0f ? 2.0f : (hp < -2.0f ? -2.0f : hp);
        state.stepSumLp = lp > 2.0f ? 2.0f : (lp < -2.0f ? -2.0f : lp);
    }

    seqHp = state.stepSumHp;
    seqLp = state.stepSumLp;
}
} // namespace brantix
