#pragma once

#include "engine/FastMath.h"
#include "engine/Modes.h"
#include "engine/PhaseLanes.h"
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

    // getOutput() in steps, for a caller that bends several LFOs' outputs at
    // once: the raw waveform (setting the smoother's target as getOutput()
    // does), then, unless the curve is straight, the power x^y it takes and
    // the output made of that power.
    float rawValue() noexcept
    {
        float target = 0.0f;
        bool setsTarget = false;
        const float raw = rawOutput (target, setsTarget);
        if (setsTarget)
            outputSmoother.target = target;
        return raw;
    }

    bool curveArguments (float value, float& x, float& y) const noexcept
    {
        if (! curveBends)
            return false;
        float base = (value + 1.0f) * 0.5f;
        base = base < 0.0f ? 0.0f : (base > 1.0f ? 1.0f : base);
        x = curveRises ? base : 1.0f - base;
        y = curveExponent;
        return true;
    }

    float curveResult (float powered) const noexcept
    {
        return curveRises ? 2.0f * powered - 1.0f : 2.0f * (1.0f - powered) - 1.0f;
    }

    // True only when getOutput() would change nothing and certainly return a
    // finite number (a cheap, sufficient test) for the current shape and
    // phases: a caller that multiplies the output by zero may then skip it.
    bool outputIsSkippable() const noexcept
    {
        if (shape == LfoShape::brownian || shape == LfoShape::barLockedFractal)
            return false;  // they move the output smoother's target

        // Phases this small keep every shape finite (the sharpest raises
        // 1 - phase to the sixth power); NaN and infinities fail the test.
        const float sum = std::abs (phases.lane[0]) + std::abs (phases.lane[1]) + std::abs (phases.lane[2]);
        const float power = curvePower;
        return sum <= 1.0e6f && power == power;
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
        return { phases.lane[0], phases.lane[1], phases.lane[2], walkValue, outputSmoother.current, curvePower, shape };
    }

    // One control update's step: the output smoother, the phases, the random
    // walk and, for the host-locked shapes, the glide toward the host's phase.
    void advance() noexcept;

    // advance() for an LFO that only turns: no random walk, no host glide,
    // its smoother at rest. The caller knows (see `turnsPlainly`).
    void advancePhases() noexcept { phases.advanceAndWrap (increments); }

    // True when advance() would only move the phases, and the phases, kept
    // in [0, 1) by increments in [0, 0.5], keep every output finite.
    bool turnsPlainly() const noexcept
    {
        const bool smootherAtRest = ! (outputSmoother.current < outputSmoother.target)
                                 && ! (outputSmoother.current > outputSmoother.target);
        const bool stepsInRange = PhaseLanes::inCycle (increments.lane[0] * 2.0f)
                               && PhaseLanes::inCycle (increments.lane[1] * 2.0f)
                               && PhaseLanes::inCycle (increments.lane[2] * 2.0f);
        return smootherAtRest && stepsInRange && phases.firstThreeInCycle() && shape != LfoShape::brownian
            && ! isHostGliding();
    }

    // Stores the shape and derives the per-frame increments from the rate
    // (cycles per second) at the given frame rate.
    void setRate (LfoShape newShape, float sampleRate, float rate) noexcept;

    // setRate() at the shape and frame rate (above 0) of the last setRate,
    // for a caller that gives an LFO a new rate at every update, given
    // rate / sampleRate, which it may divide for several LFOs at once. The
    // next setRate derives the increments again even if its arguments did
    // not change.
    void retune (float sampleRate, float rate, float firstIncrement) noexcept;

    // Follows the host's bar: the phase the host is at (when known) and the
    // increment of one cycle of the bar. The next setRate derives the
    // increments again even if its arguments did not change.
    void lockToHost (bool phaseKnown, float hostPhase, float barIncrement) noexcept;

    // Jumps every phase to `target` and restarts the walk (tempo resync).
    void jumpTo (float target) noexcept;

    // Back to the start of the cycle (phases and the random walk).
    void resetPhases() noexcept;

    // The curve's exponent: 1 is straight.
    void setCurvePower (float power) noexcept
    {
        curvePower = power;
        curveBends = ! (power > 0.99f && power < 1.01f);
        curveRises = power > 1.0f;
        curveExponent = power > 1.0f ? power : 1.0f / power;
    }

    bool rateIsKnown() const noexcept { return rateKnown; }
    LfoShape currentShape() const noexcept { return shape; }
    float currentPhase() const noexcept { return phases.lane[0]; }

    // Reproducible random walks for tests.
    void seed (std::uint32_t value) { randomEngine.seed (value); }

private:
    friend struct EngineProbe;

    LfoShape shape = LfoShape::triangle;

    // Lanes: the waveform's phase, the two extra phases of "Random tri", and
    // the host lock's phase (which the Brownian shape moves along).
    static constexpr int lockLane = 3;
    PhaseLanes phases;
    PhaseLanes increments;
    float walkValue = 0.0f;
    float walkStep = 0.01f;
    float curvePower = 1.0f;
    // Derived from the power when it is set: whether the curve bends, which
    // way (x^power, or 1 - (1 - x)^(1/power)) and the exponent it takes.
    float curveExponent = 1.0f;
    bool curveBends = false;
    bool curveRises = false;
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

    // The Brownian shape moves the lock phase with the waveform's phase.
    void setShape (LfoShape newShape) noexcept
    {
        shape = newShape;
        refreshLockStep();
    }

    // The walk's step and the phases' increments for a rate (cycles per
    // second); `firstIncrement` is rate / sampleRate. A rate that is not at
    // least 0, or a frame rate that is not above 0, stops the first phase
    // and leaves the other two as they were.
    void deriveIncrements (float sampleRate, float rate, float firstIncrement) noexcept;
    void refreshLockStep() noexcept { increments.lane[lockLane] = shape == LfoShape::brownian ? increments.lane[0] : 0.0f; }

    bool isHostGliding() const noexcept
    {
        return hostLocked && (shape == LfoShape::barLocked || shape == LfoShape::barLockedFractal);
    }

    // Relative rates of the two extra phases of "Random tri": far from any
    // simple ratio, so the sum never repeats audibly.
    static constexpr double secondRatio = 1.28396548763;
    static constexpr double thirdRatio = 0.82343668762;

    // v limited to -1..1; NaN stays NaN.
    static double limited (double v) noexcept { return v < -1.0 ? -1.0 : (1.0 < v ? 1.0 : v); }

    // The raw waveform value and, for the smoothed shapes, the smoother
    // target. Inline: the busy bank takes six at every update.
    float rawOutput (float& smootherTarget, bool& setsTarget) const noexcept;
    float fractalTarget() const noexcept;
    float applyCurve (float value) const noexcept;
};

// Inline: the LFO bank advances all six at every update.
inline void Lfo::advance() noexcept
{
    outputSmoother.advance();

    // All four phases at once; the lock lane's increment is the waveform's
    // for the Brownian shape and 0 otherwise.
    PhaseLanes p = phases;
    p.add (increments);

    if (shape == LfoShape::brownian)
    {
        const double x = walkDistribution (randomEngine);
        walkValue = (float) limited ((double) walkValue + (double) walkStep * x);
    }

    // Host-locked shapes glide toward the host's phase, the short way round.
    if (isHostGliding())
    {
        const float step = increments.lane[0];
        const float lock = p.lane[lockLane];
        float q = p.lane[0];
        float distance = std::abs (lock - q);
        if (distance >= 0.5f)
            distance = -distance;
        if (q < lock)
        {
            q += distance * step;
            if (q > lock)
                q = lock;
        }
        else if (q > lock)
        {
            q -= distance * step;
            if (q < lock)
                q = lock;
        }
        p.lane[0] = q;
    }

    p.wrap();
    phases = p;
}

inline void Lfo::deriveIncrements (float sampleRate, float rate, float firstIncrement) noexcept
{
    walkStep = 0.003f * rate;
    if (sampleRate > 0.0f && rate >= 0.0f)
    {
        increments.lane[0] = firstIncrement;
        // Both products and divisions at once; each lane is the plain one.
        const auto extra = fast::Pair::both ((double) rate) * fast::Pair::of (secondRatio, thirdRatio)
                         / fast::Pair::both ((double) sampleRate);
        increments.lane[1] = (float) extra.first();
        increments.lane[2] = (float) extra.second();
    }
    else
    {
        increments.lane[0] = 0.0f;
    }
}

inline void Lfo::retune (float sampleRate, float rate, float firstIncrement) noexcept
{
    rateKnown = false;
    deriveIncrements (sampleRate, rate, firstIncrement);
    refreshLockStep();
}

// -1 at 0, +1 at 0.5, -1 at 1.
inline float lfoTriangle (float x) noexcept
{
    return x < 0.5f ? 4.0f * x - 1.0f : (0.75f - x) * 4.0f;
}

inline float Lfo::rawOutput (float& smootherTarget, bool& setsTarget) const noexcept
{
    constexpr double pi = 3.141592653589793;
    const float p = phases.lane[0];
    setsTarget = false;

    switch (shape)
    {
        case LfoShape::sine:
            return std::sin ((float) ((double) (2.0f * p) * pi));
        case LfoShape::triangle:
            return lfoTriangle (p);
        case LfoShape::saw:
            return 1.0f - 2.0f * p;
        case LfoShape::square:
            return p < 0.5f ? -1.0f : 1.0f;
        case LfoShape::randomTriangle:
        {
            const float sum = lfoTriangle (phases.lane[1]) + lfoTriangle (p) + lfoTriangle (phases.lane[2]);
            return (float) ((double) sum * 0.333333333);
        }
        case LfoShape::brownian:
            setsTarget = true;
            smootherTarget = walkValue;
            return outputSmoother.current;
        case LfoShape::barLocked:
        {
            const float shifted = p >= 0.94f ? p - 0.94f : p + 0.06f;
            const float u = 1.0f - shifted;
            return lfoTriangle (u * u * u * u * u * u);
        }
        case LfoShape::barLockedFractal:
            setsTarget = true;
            smootherTarget = fractalTarget();
            return outputSmoother.current;
    }
    return 0.0f;
}
} // namespace brantix
