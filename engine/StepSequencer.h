#pragma once

#include "engine/Modes.h"

#include <array>

namespace brantix
{
// The ten steps: square waves of 1 to 512 quarter notes locked to the host
// position. Step j is active in the first half of each period of 2^j quarter
// notes; the active steps shift both cutoffs. Audio thread only.
class StepSequencer
{
public:
    // Takes the offset (quarter notes) and each step's amounts (-1..1) on the
    // two cutoffs.
    void configure (float offsetQuarterNotes, const std::array<float, numSteps>& toHpFreq,
                    const std::array<float, numSteps>& toLpFreq) noexcept;

    struct Sums
    {
        float hp = 0.0f;
        float lp = 0.0f;
    };

    // The active steps at the host position and what they add to the two
    // cutoffs' modulation sums.
    Sums run (double hostPosition) noexcept;

    // A step is away from neutral: the engine updates every frame.
    bool anyUsed() const noexcept { return used != 0; }

    // The active steps at the last run (bit j: step j).
    int activePattern() const noexcept { return litPattern; }

private:
    float offset = 0.0f;
    int used = 0;  // bit j: step j is away from neutral on either side
    std::array<float, numSteps> hpTerm {};
    std::array<float, numSteps> lpTerm {};

    // The sums of the last pattern; -1 when the settings changed since.
    int sumsPattern = -1;
    int litPattern = -1;
    Sums sums;
};
} // namespace brantix
