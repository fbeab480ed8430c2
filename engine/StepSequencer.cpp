#include "engine/StepSequencer.h"

#include "engine/ControlScales.h"

#include <cmath>
#include <cstdint>

namespace brantix
{
namespace
{
// A step this close to its middle neither shifts the cutoffs nor keeps the
// engine running.
constexpr float neutralStep = 0.001f;

inline bool isUsedStep (float centred) noexcept
{
    return centred < -neutralStep || centred > neutralStep;
}

// Bit j set when step j is active at `position`.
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

inline float limited (float sum) noexcept
{
    return sum > stepSumLimit ? stepSumLimit : (sum < -stepSumLimit ? -stepSumLimit : sum);
}
} // namespace

void StepSequencer::configure (float offsetQuarterNotes, const std::array<float, numSteps>& toHpFreq,
                               const std::array<float, numSteps>& toLpFreq) noexcept
{
    offset = offsetQuarterNotes;
    used = 0;
    for (size_t j = 0; j < (size_t) numSteps; ++j)
    {
        if (isUsedStep (toHpFreq[j] * 0.5f) || isUsedStep (toLpFreq[j] * 0.5f))
            used |= 1 << j;
        hpTerm[j] = stepTerm (toHpFreq[j]);
        lpTerm[j] = stepTerm (toLpFreq[j]);
    }
    sumsPattern = -1;
}

StepSequencer::Sums StepSequencer::run (double hostPosition) noexcept
{
    const int pattern = stepPatternAt (hostPosition + 0.01 + (double) offset);
    litPattern = pattern;

    // The sums change only with the pattern or the settings.
    if (pattern != sumsPattern)
    {
        float hp = 0.0f, lp = 0.0f;
        for (size_t j = 0; j < (size_t) numSteps; ++j)
        {
            if (((used & pattern) >> j) & 1)
            {
                hp += hpTerm[j];
                lp += lpTerm[j];
            }
        }
        sumsPattern = pattern;
        sums = { limited (hp), limited (lp) };
    }
    return sums;
}
} // namespace brantix
