#include "engine/TailLength.h"

#include "engine/ControlScales.h"
#include "engine/DcBlocker.h"
#include "engine/Modes.h"
#include "engine/SlopeDesign.h"

#include <algorithm>
#include <cmath>

namespace brantix
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// The ring counts as over 60 dB below the impulse's peak; the chain's
// resonance can lift the ring 20 dB above the direct sound, and the factor
// covers the build-up of cascaded equal poles.
constexpr double decayRange = 1000.0 * 10.0;
constexpr double cascadeMargin = 1.5;

// Samples a pole of radius r needs to fall by decayRange.
double samplesToDecay (double radius) noexcept
{
    if (! (radius > 0.0))
        return 0.0;
    if (! (radius < 1.0))
        return 1.0e9;
    return std::log (decayRange) / -std::log (radius);
}

// Radius of a trapezoidal (bilinear) second-order section with damping R at
// integrator gain g: the analog poles w (-R +- j sqrt (1 - R^2)) mapped.
double sectionRadius (double g, double damping) noexcept
{
    const double a = -g * damping;
    const double b = g * std::sqrt (std::max (0.0, 1.0 - damping * damping));
    return std::sqrt (((1.0 + a) * (1.0 + a) + b * b) / ((1.0 - a) * (1.0 - a) + b * b));
}

// Frequency in Hz of a cutoff position, clamped to the scale.
double clampedCutoffHz (float position) noexcept
{
    const double span = (double) highestCutoffHz / (double) lowestCutoffHz;
    return (double) lowestCutoffHz * std::pow (span, (double) std::clamp (position, 0.0f, 1.0f));
}

// Seconds the offset blocker after a resonance band or a ladder needs to let
// go of the offset it was taking out when the input stops: from 20 dB below
// the output's peak (a saw's offset through full resonance) to 60 dB below,
// at the decay of its second-order Butterworth lowpass.
double offsetSeconds() noexcept
{
    return std::log (100.0) / (2.0 * pi * DcBlocker::cornerHz * std::sqrt (0.5));
}

// Samples a Butterworth cascade of `order` at `hz` rings.
double butterworthSamples (int order, double hz, double rate) noexcept
{
    const double g = std::tan (pi * std::min (hz, 0.49 * rate) / rate);
    double total = 0.0;
    const int sections = order / 2;
    for (int i = 0; i < sections; ++i)
        total += samplesToDecay (sectionRadius (g, std::sin ((2.0 * pi * i + pi) * (0.25 / sections))));
    if (order % 2 == 1)
        total += samplesToDecay ((1.0 - g) / (1.0 + g));
    return total;
}

// Samples the +20 dB peak of `bandwidth` octaves at `hz` rings.
double peakSamples (double hz, double bandwidth, double rate) noexcept
{
    const double w0 = 2.0 * pi * std::min (hz, 0.45 * rate) / rate;
    const double sn = std::sin (w0);
    if (! (sn > 1.0e-9))
        return 0.0;
    const double alpha = sn * std::sinh (0.5 * std::log (2.0) * bandwidth * w0 / sn) / std::sqrt (10.0);
    if (! (alpha < 1.0))
        return 0.0;
    return samplesToDecay (std::sqrt ((1.0 - alpha) / (1.0 + alpha)));
}

// Samples a ladder of one-pole stages at `hz` rings. While the signal moves
// fast the drive slows a stage to a slew: from a step of 2 it falls at least
// (1 - pole) / (drive pole) a sample until the drive no longer matters; the
// stages slew together, then each decays as its pole.
double ladderSamples (int stages, double hz, double rate, float driveAmount, bool highpass) noexcept
{
    const double omega = 2.0 * pi * hz;
    const double pole = std::max (0.0, (2.0 * rate - omega) / (2.0 * rate + omega));
    if (! (pole > 0.0))
        return 0.0;
    const double squared = (double) driveAmount * (double) driveAmount;
    const double drive = (highpass ? 15.0 : 80.0) * squared * squared;
    return (2.0 * drive + stages * std::log (decayRange)) / (1.0 - pole);
}
} // namespace

double tailSeconds (const EngineParameters& p, double frameRate) noexcept
{
    if (! (frameRate > 0.0))
        return 0.0;

    // The deepest reach of the modulation on each target: LFO outputs lie
    // within -1..1 and the steps add at most 2 either way.
    float reach[4] {};
    for (const auto& lfo : p.lfos)
    {
        const float depths[] { lfo.toHpFreq, lfo.toLpFreq, lfo.toHpReso, lfo.toLpReso };
        for (int t = 0; t < 4; ++t)
            reach[t] += std::abs (depths[t]);
    }
    float stepsDownHp = 0.0f, stepsDownLp = 0.0f;
    for (int j = 0; j < numSteps; ++j)
    {
        const float h = stepTerm (p.stepToHpFreq[(size_t) j]);
        const float l = stepTerm (p.stepToLpFreq[(size_t) j]);
        stepsDownHp -= h < 0.0f ? h : 0.0f;
        stepsDownLp -= l < 0.0f ? l : 0.0f;
    }
    const double hpHz = clampedCutoffHz (p.hpFreq - (reach[0] + std::min (stepSumLimit, stepsDownHp)) * freqModulationScale);
    const double lpHz = clampedCutoffHz (p.lpFreq - (reach[1] + std::min (stepSumLimit, stepsDownLp)) * freqModulationScale);
    const float hpReso = std::min (1.0f, p.hpReso + reach[2] * resoModulationScale);
    const float lpReso = std::min (1.0f, p.lpReso + reach[3] * resoModulationScale);

    const auto hp = decodeSlope (p.hpSlope);
    const auto lp = decodeSlope (p.lpSlope);
    double samples = 0.0;
    bool blocked = false;
    switch (p.filterType)
    {
        case FilterType::butterworth:
            samples = butterworthSamples (hp.order, hpHz, frameRate) + butterworthSamples (lp.order, lpHz, frameRate);
            // The resonance peaks ring where they are in use, and their
            // offset blockers after them.
            if (hp.order > 0 && hpReso > 0.0f)
                samples += peakSamples (hpHz, hp.bandwidth, frameRate);
            if (lp.order > 0 && lpReso > 0.0f)
                samples += peakSamples ((double) lowpassPeakRatio * lpHz, lp.bandwidth, frameRate);
            blocked = (hp.order > 0 && hpReso > 0.0f) || (lp.order > 0 && lpReso > 0.0f);
            break;
        case FilterType::grungeLadder:
            samples = ladderSamples (hp.order, hpHz, frameRate, p.hpReso, true)
                    + ladderSamples (lp.order, lpHz, frameRate, p.lpReso, false);
            blocked = hp.order > 0 || lp.order > 0;
            break;
        case FilterType::passThrough:
            break;
    }
    return cascadeMargin * samples / frameRate + (blocked ? offsetSeconds() : 0.0);
}
} // namespace brantix
