#pragma once

#include "engine/Modes.h"
#include "engine/SlewValue.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace brantix
{
struct EngineProbe;

// One low-frequency oscillator: its phases, its random walk and its output
// smoother. The LFO bank advances it once per control update and sets its
// rate; the oscillator knows nothing of the other five.
class Lfo
{
public:
    Lfo();

    // Output of the current state: the raw waveform, then the curve.
    // For the smoothed shapes (Brownian, host-locked fractal) it also sets the
    // smoother's target. Audio thread.
    float getOutput() noexcept;

    // The same value for display, without touching the smoother, so that
    // looking at an LFO never changes what it does to the sound.
    float peekOutput() const noexcept;

    // True only when getOutput() would change nothing and certainly return a
    // finite number (a cheap, sufficient test) for the current shape and
    // phases: a caller that multiplies the output by zero may then skip it.
    bool outputIsSkippable() const noexcept
    {
        if (shape == LfoShape::brownian || shape == LfoShape::barLockedFractal)
            return false;  // they move the output smoother's target

        // Phases this small keep every shape finite (the sharpest raises
        // 1 - phase to the sixth power); NaN and infinities fail the test.
        const float phases = std::abs (phase) + std::abs (phase2) + std::abs (phase3);
        const float power = curvePower;
        return phases <= 1.0e6f && power == power;
    }

    // Everything getOutput() reads: while none of it changed (bit for bit),
    // an output already computed is the output.
    struct OutputInputs
    {
        float phase, phase2, phase3, walkValue, smoothed, curvePower;
        LfoShape shape;

        bool operator== (const OutputInputs& other) const noexcept { return std::memcmp (this, &other, sizeof other) == 0; }
    };

    OutputInputs outputInputs() const noexcept
    {
        return { phase, phase2, phase3, walkValue, outputSmoother.current, curvePower, shape };
    }

    // One control update's step: the output smoother, the phases, the random
    // walk and, for the host-locked shapes, the glide toward the host's phase.
    void advance() noexcept;

    // Stores the shape and derives the per-frame increments from the rate
    // (cycles per second) at the given frame rate.
    void setRate (LfoShape newShape, float sampleRate, float rate) noexcept;

    // Follows the host's bar: the phase the host is at (when known) and the
    // increment of one cycle of the bar. The next setRate derives the
    // increments again even if its arguments did not change.
    void lockToHost (bool phaseKnown, float hostPhase, float barIncrement) noexcept;

    // Jumps every phase to `target` and restarts the walk (tempo resync).
    void jumpTo (float target) noexcept;

    // Back to the start of the cycle (phases and the random walk).
    void resetPhases() noexcept;

    // The curve's exponent: 1 is straight.
    void setCurvePower (float power) noexcept { curvePower = power; }

    bool rateIsKnown() const noexcept { return rateKnown; }
    LfoShape currentShape() const noexcept { return shape; }
    float currentPhase() const noexcept { return phase; }

    // Reproducible random walks for tests.
    void seed (std::uint32_t value) { randomEngine.seed (value); }

private:
    friend struct EngineProbe;

    LfoShape shape = LfoShape::triangle;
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

    // The arguments of the last setRate; the same arguments give the same
    // fields, so the divisions are skipped.
    bool rateKnown = false;
    LfoShape knownShape = LfoShape::sine;
    float knownSampleRate = 0.0f;
    float knownRate = 0.0f;

    // The sample rate the smoother's step was derived from (NaN: none yet).
    float stepSampleRate = std::nanf ("");

    // A phase that passed the end of the cycle, back by one cycle.
    static float wrapped (float value) noexcept { return value >= 1.0f ? value - 1.0f : value; }

    // v limited to -1..1; NaN stays NaN.
    static double limited (double v) noexcept { return v < -1.0 ? -1.0 : (1.0 < v ? 1.0 : v); }

    // The raw waveform value and, for the smoothed shapes, the smoother target.
    float rawOutput (float& smootherTarget, bool& setsTarget) const noexcept;
    float applyCurve (float value) const noexcept;
};

// Inline: the LFO bank advances all six at every update.
inline void Lfo::advance() noexcept
{
    outputSmoother.advance();

    // The phases are worked on in locals and stored once.
    const float step = increment;
    float p = phase + step;
    float p2 = phase2 + increment2;
    float p3 = phase3 + increment3;
    float lock = lockPhase;

    if (shape == LfoShape::brownian)
    {
        const double x = walkDistribution (randomEngine);
        walkValue = (float) limited ((double) walkValue + (double) walkStep * x);
        lock += step;
    }

    // Host-locked shapes glide toward the host's phase, the short way round.
    if (hostLocked && (shape == LfoShape::barLocked || shape == LfoShape::barLockedFractal))
    {
        float distance = std::abs (lock - p);
        if (distance >= 0.5f)
            distance = -distance;
        if (p < lock)
        {
            p += distance * step;
            if (p > lock)
                p = lock;
        }
        else if (p > lock)
        {
            p -= distance * step;
            if (p < lock)
                p = lock;
        }
    }

    phase = wrapped (p);
    phase2 = wrapped (p2);
    phase3 = wrapped (p3);
    lockPhase = wrapped (lock);
}

// -1 at 0, +1 at 0.5, -1 at 1.
inline float lfoTriangle (float x) noexcept
{
    return x < 0.5f ? 4.0f * x - 1.0f : (0.75f - x) * 4.0f;
}
} // namespace brantix
