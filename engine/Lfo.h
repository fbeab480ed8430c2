#pragma once

#include "engine/SlewValue.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

// One low-frequency oscillator, advanced by the engine's control update.
struct Lfo
{
    Lfo();

    // Output of the current state: raw waveform times depth, then the curve.
    // For the smoothed shapes (Brownian, host-locked fractal) it also sets the
    // smoother's target. Audio thread.
    float getOutput() noexcept;

    // The same value for display, without touching the smoother, so that
    // looking at an LFO never changes what it does to the sound.
    float peekOutput() const noexcept;

    // True only when getOutput() would change nothing and certainly return a
    // finite number (a cheap, sufficient test) for this shape and these
    // phases, which the caller holds in locals: a caller that multiplies the
    // output by zero may then skip it.
    bool outputIsSkippable (std::int32_t s, float p, float p2, float p3) const noexcept
    {
        if (s == 5 || s == 7)
            return false;  // they move the output smoother's target

        // Phases this small keep every shape finite (the sharpest raises
        // 1 - phase to the sixth power); NaN and infinities fail the test.
        const float phases = std::abs (p) + std::abs (p2) + std::abs (p3);
        const float power = curvePower;
        return phases <= 1.0e6f && power == power && depth == 1.0f;
    }

    // Everything getOutput() reads: while none of it changed (bit for bit),
    // an output already computed is the output.
    struct OutputInputs
    {
        float phase, phase2, phase3, walkValue, smoothed, curvePower, depth;
        std::int32_t shape;

        bool operator== (const OutputInputs& other) const noexcept { return std::memcmp (this, &other, sizeof other) == 0; }
    };

    OutputInputs outputInputs() const noexcept
    {
        return { phase, phase2, phase3, walkValue, outputSmoother.current, curvePower, depth, shape };
    }

    // Stores the shape and derives the per-frame increments from the rate.
    void setRate (std::int32_t newShape, float sampleRate, float rate) noexcept;

    // Someone else wrote the increments (the host lock): the next setRate
    // must derive them again even if its arguments did not change.
    void forgetRate() noexcept { rateKnown = false; }
    bool rateIsKnown() const noexcept { return rateKnown; }

    // Back to the start of the cycle (phases and the random walk).
    void resetPhases() noexcept;

    // Reproducible random walks for tests.
    void seed (std::uint32_t value) { randomEngine.seed (value); }

    std::int32_t shape = 1;
    float depth = 1.0f;
    float lockPhase = 0.0f;
    float phase = 0.0f;
    float phase2 = 0.0f;
    float phase3 = 0.0f;
    float increment = 0.0f;
    float increment2 = 0.0f;
    float increment3 = 0.0f;
    float walkValue = 0.0f;
    float walkStep = 0.01f;
    float curvePower = 1.0f;
    bool hostLocked = false;
    SlewValue outputSmoother;
    std::mt19937 randomEngine;
    std::uniform_real_distribution<double> walkDistribution { -1.0, 1.0 };

private:
    // The arguments of the last setRate; the same arguments give the same
    // fields, so the divisions are skipped.
    bool rateKnown = false;
    std::int32_t knownShape = 0;
    float knownSampleRate = 0.0f;
    float knownRate = 0.0f;

    // The sample rate the smoother's step was derived from (NaN: none yet).
    float stepSampleRate = std::nanf ("");

    // The raw waveform value and, for the smoothed shapes, the smoother target.
    float rawOutput (float& smootherTarget, bool& setsTarget) const noexcept;
    float applyCurve (float value) const noexcept;
};

// -1 at 0, +1 at 0.5, -1 at 1.
inline float lfoTriangle (float x) noexcept
{
    return x < 0.5f ? 4.0f * x - 1.0f : (0.75f - x) * 4.0f;
}
