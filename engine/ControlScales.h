#pragma once

#include <cmath>

namespace brantix
{
// The scales the control update works on, shared by everything that must
// agree with it (the tail estimate, the parameter texts).

// Cutoff position p (0..1) is 5 * 8000^p Hz: 5 Hz to 40 kHz.
inline constexpr float lowestCutoffHz = 5.0f;
inline constexpr float highestCutoffHz = 40000.0f;
inline constexpr float cutoffLogScale = 8.9871969f;   // ln 8000
inline constexpr float cutoffLogOffset = 1.6094379f;  // ln 5

inline float cutoffHz (float position) noexcept
{
    return std::exp (cutoffLogScale * position + cutoffLogOffset);
}

// A free-running LFO at speed position s runs at 0.02 * 1000^s Hz: 0.02 to 20 Hz.
inline constexpr float slowestLfoHz = 0.02f;
inline constexpr float fastestLfoHz = 20.0f;
inline constexpr float lfoRateLogScale = 6.9077554f;   // ln 1000
inline constexpr float lfoRateLogOffset = -3.912023f;  // ln 0.02

inline float lfoRateHz (float speedPosition) noexcept
{
    return std::exp (speedPosition * lfoRateLogScale + lfoRateLogOffset);
}

// A modulation sum of 1 moves a cutoff by a sixth of its range and a
// resonance by a third.
inline constexpr float freqModulationScale = 0.16666667f;
inline constexpr float resoModulationScale = 0.33333334f;

// The steps' sum on each cutoff is held within +-2.
inline constexpr float stepSumLimit = 2.0f;

// A step amount a (-1..1) adds 5 a |a| to its cutoff's modulation sum:
// small amounts are fine-grained.
inline float stepTerm (float amount) noexcept
{
    const float centred = amount * 0.5f;
    return std::abs (centred) * centred * 20.0f;
}

// The lowpass resonance peak sits a little below the cutoff.
inline constexpr float lowpassPeakRatio = 0.9f;

// How much of the +20 dB peak a resonance (0..1) injects.
constexpr float peakAmount (float resonance) noexcept
{
    return 10.0f * (resonance * resonance * resonance * resonance * resonance * resonance);
}
} // namespace brantix
