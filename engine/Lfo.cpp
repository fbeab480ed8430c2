/*
 * Implements the out-of-line parts of one LFO: a std::random_device seed for its walk, the
 * host-locked fractal target, the curve, output with or without moving the smoother, and rate,
 * host-lock and phase set-up. setRate caches its arguments, and lockToHost clears that cache so
 * the next setRate derives the increments again.
 */
#include "engine/Lfo.h"

#include "engine/FastMath.h"

#include <cmath>

namespace brantix
{
namespace
{
std::uint32_t nondeterministicSeed()
{
    std::random_device device;
    return device();
}
} // namespace

Lfo::Lfo() : randomEngine (nondeterministicSeed()) {}

float Lfo::fractalTarget() const noexcept
{
    const float p = phases.lane[0];
    // The phase is nudged by 0.0001 and wraps below 1, so 0.99995 gives 0.00005.
    const float a = p >= 0.9999f ? p - 0.9999f : p + 0.0001f;
    const float b = 1.0f - a;
    float sum = 0.0f;
    for (float x = 1.0f; x <= 128.0f; x *= 2.0f)
    {
        const float v = x * b;
        // Eight octaves (x = 1 to 128) each add a fractional part weighted by 1 / ln(2x), so x = 1
        // weighs about 1.44.
        sum += (v - std::floor (v)) / std::log (2.0f * x);
    }
    return (sum * sum - 1.9f) * 0.3f;
}

float Lfo::applyCurve (float value) const noexcept
{
    float x = 0.0f, y = 0.0f;
    if (! curveArguments (value, x, y))
        return value;
    return curveResult (std::pow (x, y));
}

float Lfo::getOutput() noexcept
{
    return applyCurve (rawValue());
}

float Lfo::peekOutput() const noexcept
{
    float target = 0.0f;
    bool setsTarget = false;
    return applyCurve (rawOutput (target, setsTarget));
}

void Lfo::setRate (LfoShape newShape, float sampleRate, float rate) noexcept
{
    if (rateKnown && newShape == knownShape && sampleRate == knownSampleRate && rate == knownRate)
        return;
    rateKnown = true;
    knownShape = newShape;
    knownSampleRate = sampleRate;
    knownRate = rate;

    deriveIncrements (sampleRate, rate, sampleRate > 0.0f ? rate / sampleRate : 0.0f);
    setShape (newShape);

    // The smoother's step depends on the rate alone; the ring moves an LFO's
    // rate at every update, the sample rate hardly ever.
    if (! (sampleRate == stepSampleRate))
    {
        stepSampleRate = sampleRate;
        // At 48000 Hz the step is about 2.08e-7; a sample rate that is not positive gives a huge
        // step.
        outputSmoother.step = sampleRate > 0.0f ? 0.01f / sampleRate : 1.0e20f;
    }
}

void Lfo::lockToHost (bool phaseKnown, float hostPhase, float barIncrement) noexcept
{
    if (phaseKnown)
    {
        phases.lane[lockLane] = hostPhase;
        hostLocked = true;
    }
    // Lane 0 moves once per bar cycle, and lanes 1 and 2 move at half and double that speed.
    increments.lane[0] = barIncrement;
    increments.lane[1] = barIncrement * 0.5f;
    increments.lane[2] = barIncrement * 2.0f;
    refreshLockStep();
    rateKnown = false;
}

void Lfo::jumpTo (float target) noexcept
{
    phases = { { target, target, target, target } };
    walkValue = 0.0f;
}

void Lfo::resetPhases() noexcept
{
    phases = {};
    walkValue = 0.0f;
}
} // namespace brantix
