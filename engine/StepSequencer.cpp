// The ten steps: square waves of 1 to 512 quarter notes locked to the host
// position; the active steps shift both cutoffs.

#include "shell/MainAudioProcessor.h"

#include <cmath>

void MainAudioProcessor::runSequencer (float& seqHp, float& seqLp) noexcept
{
    const float offset = seqOffset->rangeStart + (seqOffset->rangeEnd - seqOffset->rangeStart) * seqOffset->get();
    const double position = hostPosition + 0.01 + (double) offset;

    seqHp = 0.0f;
    seqLp = 0.0f;
    double scale = 1.0;

    for (int j = 0; j < numSteps; ++j)
    {
        const auto i = (size_t) j;

        // Step j is active in the first half of each period of 2^j quarter notes.
        const double m = position * scale;
        const bool active = (m - std::floor (m)) < 0.5;
        stepActive[i] = active;

        const float h = seqToHpFreq[i]->get() - 0.5f;
        const float l = seqToLpFreq[i]->get() - 0.5f;
        if (h < -0.001f || h > 0.001f || l < -0.001f || l > 0.001f)
        {
            modulationActive = true;
            if (active)
            {
                // Squared response: small values are fine-grained.
                seqHp += std::abs (h) * h * 20.0f;
                seqLp += std::abs (l) * l * 20.0f;
            }
        }

        scale *= 0.5;
    }

    seqHp = seqHp > 2.0f ? 2.0f : (seqHp < -2.0f ? -2.0f : seqHp);
    seqLp = seqLp > 2.0f ? 2.0f : (seqLp < -2.0f ? -2.0f : seqLp);
}
