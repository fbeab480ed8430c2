// The engine's caches, shortcuts and approximations must keep its output
// within a stated bound of the design's own arithmetic.
//
// A plain model of the engine, written here from the formulas of the frame
// loop, the driver and the three filters, runs next to the product processor
// on a long automated signal. The model takes no shortcut: every
// control update designs every filter of the selected type from scratch (no
// skipped set-ups, no cached sines, no cached normalisation), with the maths
// library's functions, choices are decoded with std::round, and every formula
// is evaluated in the order it is written. The outputs must agree within
// 1e-5 for input within +-1 after the first 0.3 s, and within
// 1e-4 at any frame.
//
// The model includes the six LFOs (shapes, curves, sync types, the rate ring,
// the host-locked shapes), the ten sequencer steps and the host transport
// (one query per block, carried on frame by frame while it plays). Its LFOs
// recompute every rate, increment and transcendental function at every
// update. The modulated scenarios automate all of them with the host
// playing, stopping, looping and jumping; the Brownian walks use the same
// seeds on both sides.

#include "shell/MainAudioProcessor.h"
#include "tests/support/EngineProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
namespace model
{
constexpr double pi = 3.14159265358979323846;
constexpr int maxSections = 8;

int choiceIndex (float value, int numSteps)
{
    return (int) std::round ((float) (numSteps - 1) * value);
}

float clampUnit (float x)
{
    if (std::isnan (x))
        return 0.0f;
    return std::min (std::max (x, 0.0f), 1.0f);
}

struct Follower
{
    float target = 0.0f, current = 0.0f, step = 0.0001f;

    // A step too small to change the float moves it by one float.
    void advance()
    {
        if (current < target)
        {
            const float before = current;
            current += step;
            if (current == before && step > 0.0f)
                current = std::nextafter (before, target);
            if (current > target)
                current = target;
        }
        else if (current > target)
        {
            const float before = current;
            current -= step;
            if (current == before && step > 0.0f)
                current = std::nextafter (before, target);
            if (current < target)
                current = target;
        }
    }
};

// Each second-order section is a state-variable filter with trapezoidal
// integrators: g = tan (pi cutoff / rate), damping R = the section's sine,
// states s1 and s2 per channel.
struct Butterworth
{
    bool isHighpass = false;
    int sections = 0;
    bool hasFirstOrder = false;
    double g = 0.0;
    double R[maxSections] {}, inverse[maxSections] {};
    double s1[2][maxSections] {}, s2[2][maxSections] {};
    double firstGain = 0.0, firstPole = 0.0;
    double firstIn[2] {}, firstOut[2] {};

    void setup (double sampleRate, double frequency, int order, bool highpass)
    {
        const double cutoff = std::min ((double) 0.498f * sampleRate, frequency);
        isHighpass = highpass;
        hasFirstOrder = order % 2 == 1;
        sections = order / 2;
        g = std::tan (pi * cutoff / sampleRate);

        for (int j = sections; j < maxSections; ++j)
            s1[0][j] = s2[0][j] = s1[1][j] = s2[1][j] = 0.0;

        for (int i = 0; i < sections; ++i)
        {
            R[i] = std::sin ((2.0 * pi * i + pi) * (0.25 / sections));
            inverse[i] = 1.0 / (1.0 + 2.0 * R[i] * g + g * g);
        }

        if (hasFirstOrder)
        {
            const double omega = 2.0 * pi * frequency;
            const bool defined = omega + 2.0 * sampleRate != 0.0;
            firstGain = defined ? omega / (omega + 2.0 * sampleRate) : 0.0;
            firstPole = defined ? (2.0 * sampleRate - omega) / (2.0 * sampleRate + omega) : 0.0;
        }
    }

    double process (int channel, double x)
    {
        for (int i = 0; i < sections; ++i)
        {
            double& a = s1[channel][i];
            double& b = s2[channel][i];
            const double hp = (x - (2.0 * R[i] + g) * a - b) * inverse[i];
            const double bp = g * hp + a;
            a = g * hp + bp;
            const double lp = g * bp + b;
            b = g * bp + lp;
            x = isHighpass ? hp : lp;
        }

        if (hasFirstOrder)
        {
            const double lp = (x + firstIn[channel]) * firstGain + firstPole * firstOut[channel];
            firstIn[channel] = x;
            firstOut[channel] = lp;
            x = isHighpass ? x - lp : lp;
        }
        return x;
    }
};

struct Peak
{
    bool configured = false;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a0 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1[2] {}, x2[2] {}, y1[2] {}, y2[2] {};

    void setup (double sampleRate, double frequency, double bandwidth)
    {
        configured = true;
        const double gainA = 3.1622776601683795, inverseGainA = 0.31622776601683794;
        const double w0 = 2.0 * pi * frequency / sampleRate;
        const double sn = std::sin (w0);
        const double cs = std::cos (w0);
        const double alpha = sn * std::sinh ((double) 0.34657359f * bandwidth * w0 / sn);
        b0 = 1.0 + alpha * gainA;
        b1 = -2.0 * cs;
        b2 = 1.0 - alpha * gainA;
        a0 = 1.0 + alpha * inverseGainA;
        a1 = -2.0 * cs;
        a2 = 1.0 - alpha * inverseGainA;

        // Where the design is singular (sin w0 at or near 0) it either
        // overflows or puts a pole on the unit circle. The product then uses
        // the design's limit: a flat +20 dB where alpha grows without bound,
        // the unchanged signal where it vanishes.
        const double scale = 1.0 / a0;
        const double c1 = a1 * scale, c2 = a2 * scale;
        const bool finite = std::isfinite (b0 * scale) && std::isfinite (b1 * scale) && std::isfinite (b2 * scale);
        const bool stable = std::fabs (c2) < 1.0 && std::fabs (c1) < 1.0 + c2;
        if (! (finite && stable))
        {
            b0 = alpha > 1.0 ? 10.0 : 1.0;
            b1 = b2 = a1 = a2 = 0.0;
            a0 = 1.0;
        }
    }

    double process (int channel, double x)
    {
        if (! configured)
            return x;
        const double scale = 1.0 / a0;
        const double y = b0 * scale * x + b1 * scale * x1[channel] + b2 * scale * x2[channel]
                         - a1 * scale * y1[channel] - a2 * scale * y2[channel];
        x2[channel] = x1[channel];
        x1[channel] = x;
        y2[channel] = y1[channel];
        y1[channel] = y;
        return y;
    }
};

struct Ladder
{
    bool isHighpass = false;
    int stages = 0;
    double pole = 0.0, oneMinusPole = 0.0, drive = 1.0;
    double state[2][maxSections] {};

    void setup (double sampleRate, double frequency, int stageCount, bool highpass, double driveAmount)
    {
        isHighpass = highpass;
        stages = stageCount;
        const double omega = 2.0 * pi * frequency;
        pole = omega + 2.0 * sampleRate != 0.0 ? (2.0 * sampleRate - omega) / (2.0 * sampleRate + omega) : 0.0;
        if (pole < 0.0)  // above rate / pi the ladder stays at its open limit
            pole = 0.0;
        oneMinusPole = 1.0 - pole;
        drive = (highpass ? 15.0 : 80.0) * ((driveAmount * driveAmount) * (driveAmount * driveAmount));
    }

    double process (int channel, double x)
    {
        for (int i = 0; i < stages; ++i)
        {
            double& s = state[channel][i];
            const double f = oneMinusPole * x + pole * s;
            const double d = std::fabs (x - f);
            if (isHighpass)
            {
                s = f;
                const double c = pole / (drive * d + 1.0);
                x = x - (c * f + (1.0 - c) * x);
            }
            else
            {
                const double c = oneMinusPole / (drive * d + 1.0);
                s = (1.0 - c) * s + c * x;
                x = s;
            }
        }
        return x;
    }
};


// Takes out the offsets the limiters and the ladders make: the signal minus
// its second-order Butterworth lowpass at 1.5 Hz.
struct OffsetBlocker
{
    Butterworth slow;

    OffsetBlocker() { setRate (96000.0); }
    void setRate (double rate) { slow.setup (rate, 1.5, 2, false); }
    double process (int c, double x) { return x - slow.process (c, x); }
};

// What a frame goes through: the filter type and slopes in use, the resonance
// amounts and all filter objects. A switch of type or slope fades from a copy
// of the chain as it was.
struct Chain
{
    int type = 0;  // 0 Butterworth, 1 Grunge Ladder, 2 no filtering
    int hpOrder = 0, lpOrder = 0;
    float hpPeakAmount = 0.0f, lpPeakAmount = 0.0f;
    Butterworth hpFilter, lpFilter;
    Peak hpPeak, lpPeak;
    Ladder hpLadder, lpLadder;
    OffsetBlocker hpBand, lpBand, ladderOffset;

    // The limited band, without its offset, added to the dry signal.
    static double inject (int c, double dry, double peaked, float amount, OffsetBlocker& blocker)
    {
        const double halfPi = pi / 2.0;
        return dry + blocker.process (c, std::sin (std::min (std::max ((peaked - dry) * (double) amount, -halfPi), halfPi)));
    }

    // One channel's sample; `injections` counts the peaks added.
    double process (int c, double x, int& injections)
    {
        if (type == 1)
        {
            // No offset passes a highpass ladder; through the lowpass alone
            // only the ladder's change loses its offset.
            const double y = lpLadder.process (c, hpLadder.process (c, x));
            return hpOrder > 0 ? ladderOffset.process (c, y) : x + ladderOffset.process (c, y - x);
        }
        if (type != 0)
            return x;
        x = hpFilter.process (c, x);
        if (hpPeakAmount > 1.0e-7f && hpOrder > 0)
        {
            ++injections;
            x = inject (c, x, hpPeak.process (c, x), hpPeakAmount, hpBand);
        }
        else
        {
            x += hpBand.process (c, 0.0);  // what it held back dies away
        }
        if (lpPeakAmount > 1.0e-7f && lpOrder > 0)
        {
            ++injections;
            x = inject (c, x, lpPeak.process (c, x), lpPeakAmount, lpBand);
        }
        else
        {
            x += lpBand.process (c, 0.0);
        }
        return lpFilter.process (c, x);
    }
};

// The host's report for one block.
struct HostReport
{
    bool answered = true;
    bool playing = false;
    double bpm = 120.0, ppq = 0.0;
    int numerator = 4, denominator = 4;
};

// Position at each frame: the block's report, carried on at the reported
// tempo while playing. The extrapolation restarts from the report only when
// the report departs from it by more than 1e-7 quarter notes, or when the
// transport, the tempo or the rate changed.
struct Transport
{
    bool available = false, playing = false, anchored = false;
    double bpm = 120.0, rate = 0.0, anchorPpq = 0.0;
    std::int64_t anchorFrame = 0, blockStart = 0, nextBlockStart = 0;
    int numerator = 4, denominator = 4;

    double at (std::int64_t frame) const
    {
        return playing ? anchorPpq + (double) (frame - anchorFrame) * bpm / 60.0 / rate : anchorPpq;
    }

    void beginBlock (const HostReport& report, int frames, double frameRate)
    {
        blockStart = nextBlockStart;
        nextBlockStart += frames;
        available = report.answered;
        if (! available)
        {
            // No position: everything stands at 0 until the host answers.
            playing = anchored = false;
            anchorPpq = 0.0;
            return;
        }
        const bool nowPlaying = report.playing && report.bpm > 0.0 && frameRate > 0.0;
        const bool continues = anchored && nowPlaying && playing && report.bpm == bpm && frameRate == rate
                               && std::fabs (at (blockStart) - report.ppq) <= 1.0e-7;
        playing = nowPlaying;
        bpm = report.bpm;
        rate = frameRate;
        numerator = report.numerator;
        denominator = report.denominator;
        if (! continues)
        {
            anchorPpq = report.ppq;
            anchorFrame = blockStart;
            anchored = true;
        }
    }
};

float tri (float x)
{
    return x < 0.5f ? 4.0f * x - 1.0f : (0.75f - x) * 4.0f;
}

struct Lfo
{
    int shape = 1;
    float depth = 1.0f, lockPhase = 0.0f, phase = 0.0f, phase2 = 0.0f, phase3 = 0.0f;
    float increment = 0.0f, increment2 = 0.0f, increment3 = 0.0f;
    float walkValue = 0.0f, walkStep = 0.01f, curvePower = 1.0f;
    bool hostLocked = false;
    Follower smoother;
    std::mt19937 generator;

    float output()
    {
        float raw = 0.0f;
        const float p = phase;
        if (shape == 0)
            raw = std::sin ((float) ((double) (2.0f * p) * pi)) * depth;
        else if (shape == 1)
            raw = tri (p) * depth;
        else if (shape == 2)
            raw = (1.0f - 2.0f * p) * depth;
        else if (shape == 3)
            raw = (p < 0.5f ? -1.0f : 1.0f) * depth;
        else if (shape == 4)
            raw = (float) ((double) (tri (phase2) + tri (p) + tri (phase3)) * 0.333333333) * depth;
        else if (shape == 5)
        {
            smoother.target = walkValue * depth;
            raw = smoother.current;
        }
        else if (shape == 6)
        {
            const float u = 1.0f - (p >= 0.94f ? p - 0.94f : p + 0.06f);
            raw = tri (u * u * u * u * u * u) * depth;
        }
        else if (shape == 7)
        {
            const float b = 1.0f - (p >= 0.9999f ? p - 0.9999f : p + 0.0001f);
            float sum = 0.0f;
            for (int n = 0; n < 8; ++n)
            {
                const float x = (float) (1 << n);
                sum += (x * b - std::floor (x * b)) / std::log (2.0f * x);
            }
            smoother.target = (sum * sum - 1.9f) * depth * 0.3f;
            raw = smoother.current;
        }

        if (curvePower > 0.99f && curvePower < 1.01f)
            return raw;
        const float base = std::min (std::max ((raw + 1.0f) * 0.5f, 0.0f), 1.0f);
        if (curvePower > 1.0f)
            return 2.0f * std::pow (base, curvePower) - 1.0f;
        return 2.0f * (1.0f - std::pow (1.0f - base, 1.0f / curvePower)) - 1.0f;
    }

    void setRate (int newShape, float fs, float rate)
    {
        shape = newShape;
        walkStep = 0.003f * rate;
        if (fs > 0.0f && rate >= 0.0f)
        {
            increment = rate / fs;
            increment2 = (float) ((double) rate * 1.28396548763 / (double) fs);
            increment3 = (float) ((double) rate * 0.82343668762 / (double) fs);
            smoother.step = 0.01f / fs;
        }
        else
        {
            increment = 0.0f;
            smoother.step = fs > 0.0f ? 0.01f / fs : 1.0e20f;
        }
    }

    void reset()
    {
        lockPhase = phase = phase2 = phase3 = walkValue = 0.0f;
    }
};

constexpr float noteLengths[17] { 64.0f, 32.0f, 16.0f, 12.0f, 8.0f, 6.0f, 4.0f, 3.0f, 2.0f,
                                  1.5f, 1.0f, 0.6666667f, 0.5f, 0.33333334f, 0.25f, 0.16666667f, 0.125f };

struct LfoParameters
{
    float speed = 0.5f, mode = 0.0f, phase = 0.5f, shape = 1.0f / 29.0f, curve = 0.5f, sync = 0.0f;
    float toHpFreq = 0.5f, toLpFreq = 0.5f, toHpReso = 0.5f, toLpReso = 0.5f, toNext = 0.5f;
};

// The normalised values of the parameters the model reads.
struct Parameters
{
    float hpFreq = 0.0f, lpFreq = 1.0f, hpReso = 0.0f, lpReso = 0.0f;
    float hpMode = 2.0f / 9.0f, lpMode = 2.0f / 9.0f, filtMode = 0.0f;
    LfoParameters lfo[6];
    float stepHp[10] { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    float stepLp[10] { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    float offset = 0.5f;
};

struct Engine
{
    Parameters parameters;
    double hostRate = 0.0;

    // Frame loop.
    bool refreshRequested = true;
    std::uint16_t samplesSinceRefresh = 0;
    double engineSampleRate = 96000.0;

    // Driver.
    Follower hpFreqSmoother, lpFreqSmoother, hpResoSmoother, lpResoSmoother;
    bool smoothersSet = false;
    float hpPeakBandwidth = 1.0f, lpPeakBandwidth = 1.0f;
    float lastValues[4] { -1.0e20f, -1.0e20f, -1.0e20f, -1.0e20f };
    Chain chain;

    // The crossfade: the old chain, the fade's length and the frames done.
    bool chainSet = false;
    Chain oldChain;
    int fadeLength = 0, fadeDone = 0;
    bool fading = false;

    // Modulation.
    Lfo lfos[6];
    float wobblePhase[6] {}, wobbleIncrement[6] {}, wobbleAmount[6] {};
    Transport transport;
    int frameInBlock = 0;
    bool modulationActive = false;

    // What the run went through, so the test can tell it covered the paths.
    int updates = 0, butterworthFrames = 0, ladderFrames = 0, peakInjections = 0;
    int crossfades = 0, waitingSwitches = 0, fadedPeaks = 0;
    int modulatedUpdates = 0, hostLockedSteps = 0, tempoResyncs = 0, wobblingSteps = 0, ringSteps = 0;
    int shapeSteps[8] {};

    float noteLength (int k) const { return noteLengths[std::min (std::max (choiceIndex (parameters.lfo[k].mode, 17), 0), 16)]; }

    void lockToHost (float fs, float multiplier, double position, double tempo)
    {
        const double bar = (double) transport.numerator / (double) transport.denominator;
        for (int i = 0; i < 6; ++i)
        {
            const float length = multiplier * noteLength (i);
            const double cycles = position / bar / (double) length;
            const double f = cycles - std::floor (cycles);
            if (f > 0.0 && f < 1.0)
            {
                lfos[i].lockPhase = (float) f;
                lfos[i].hostLocked = true;
            }
            const float framesPerCycle = fs * 60.0f * (float) bar * length / (float) tempo;
            lfos[i].increment = framesPerCycle != 0.0f ? 1.0f / framesPerCycle : 0.0f;
            lfos[i].increment2 = lfos[i].increment * 0.5f;
            lfos[i].increment3 = lfos[i].increment * 2.0f;
        }
    }

    // Sequencer: the clamped sums of the active steps.
    void runSequencer (double position, float& seqHp, float& seqLp)
    {
        const float offset = -1024.0f + (1024.0f - -1024.0f) * parameters.offset;
        const double pos = position + 0.01 + (double) offset;
        seqHp = seqLp = 0.0f;
        double z = 1.0;
        for (int j = 0; j < 10; ++j)
        {
            const double m = pos * z;
            const bool active = m - std::floor (m) < 0.5;
            const float h = parameters.stepHp[j] - 0.5f, l = parameters.stepLp[j] - 0.5f;
            if (h < -0.001f || h > 0.001f || l < -0.001f || l > 0.001f)
            {
                modulationActive = true;
                if (active)
                {
                    seqHp += std::fabs (h) * h * 20.0f;
                    seqLp += std::fabs (l) * l * 20.0f;
                }
            }
            z *= 0.5;
        }
        seqHp = std::min (std::max (seqHp, -2.0f), 2.0f);
        seqLp = std::min (std::max (seqLp, -2.0f), 2.0f);
    }

    void lfoPrePass (double controlRate, double position)
    {
        for (int k = 0; k < 6; ++k)
        {
            const auto& p = parameters.lfo[k];
            auto& lfo = lfos[k];
            const int sync = choiceIndex (p.sync, 10);
            const float o = (float) (k ^ 55) * 0.001f;
            wobbleIncrement[k] = 0.0f;
            wobbleAmount[k] = 0.0f;
            if (sync == 1)
            {
                wobbleIncrement[k] = (float) (std::exp ((o + 0.2297f) * p.speed * 5.7037826f - 4.6051702f) / controlRate);
                wobbleAmount[k] = 0.01f;
            }
            else if (sync == 2)
            {
                wobbleIncrement[k] = (float) (std::exp ((o + 0.3297f) * p.speed * 5.857933f - 4.6051702f) / controlRate);
                wobbleAmount[k] = 0.12f;
            }
            else if (sync == 3)
            {
                const float length = noteLength (k);
                const double cycles = position / (double) length + 0.5 - (double) p.phase;
                const float target = (float) (cycles - std::floor (cycles));
                float d = (lfo.phase - target) - std::floor (lfo.phase - target);
                if (d >= 0.5f)
                    d = 1.0f - d;
                if (d >= 0.01f / length)
                {
                    ++tempoResyncs;
                    lfo.lockPhase = lfo.phase = lfo.phase2 = lfo.phase3 = target;
                    lfo.walkValue = 0.0f;
                }
            }
            lfo.curvePower = 1.0f / std::exp ((2.0f * p.curve - 1.0f) * 1.7f);
        }
    }

    void lfoPass (double controlRate, double position, double tempo, float (&sums)[4])
    {
        const auto active = [] (float depth) { return depth < -0.01f || depth > 0.01f; };
        for (int k = 0; k < 6; ++k)
        {
            const auto& p = parameters.lfo[k];
            auto& lfo = lfos[k];

            wobblePhase[k] += wobbleIncrement[k];
            if (wobblePhase[k] >= 1.0f)
                wobblePhase[k] = 0.0f;
            lfo.smoother.advance();
            lfo.phase += lfo.increment;
            lfo.phase2 += lfo.increment2;
            lfo.phase3 += lfo.increment3;
            if (lfo.shape == 5)
            {
                const double x = std::uniform_real_distribution<double> (-1.0, 1.0) (lfo.generator);
                lfo.walkValue = (float) std::min (std::max ((double) lfo.walkValue + (double) lfo.walkStep * x, -1.0), 1.0);
                lfo.lockPhase += lfo.increment;
            }
            if (lfo.hostLocked && (lfo.shape == 6 || lfo.shape == 7))
            {
                ++hostLockedSteps;
                float d = std::fabs (lfo.lockPhase - lfo.phase);
                if (d >= 0.5f)
                    d = -d;
                if (lfo.phase < lfo.lockPhase)
                {
                    lfo.phase += d * lfo.increment;
                    if (lfo.phase > lfo.lockPhase)
                        lfo.phase = lfo.lockPhase;
                }
                else if (lfo.phase > lfo.lockPhase)
                {
                    lfo.phase -= d * lfo.increment;
                    if (lfo.phase < lfo.lockPhase)
                        lfo.phase = lfo.lockPhase;
                }
            }
            for (float* q : { &lfo.phase, &lfo.phase2, &lfo.phase3, &lfo.lockPhase })
                if (*q >= 1.0f)
                    *q -= 1.0f;
            ++shapeSteps[std::min (std::max (lfo.shape, 0), 7)];

            const float out = lfo.output();
            const float depths[4] { p.toHpFreq, p.toLpFreq, p.toHpReso, p.toLpReso };
            for (int t = 0; t < 4; ++t)
            {
                const float depth = 2.0f * depths[t] - 1.0f;
                if (active (depth))
                    modulationActive = true;
                sums[t] += depth * out;
            }

            const int j = (k + 5) % 6;
            const float a = 2.0f * parameters.lfo[j].toNext - 1.0f;
            float factor = 1.0f;
            if (active (a))
            {
                ++ringSteps;
                const float v = lfos[j].output() * a * 0.5f + 1.0f;
                factor = v * v;
            }
            if (wobbleAmount[k] >= 0.01f)
            {
                ++wobblingSteps;
                const float w = tri (wobblePhase[k]) * wobbleAmount[k] + 1.0f;
                factor *= w * w;
            }
            if (std::isnan (factor))
                factor = 0.01f;
            factor = std::min (std::max (factor, 0.01f), 1.99f);

            float tempoRate = 0.0f;
            if (choiceIndex (p.sync, 10) == 3)
            {
                tempoRate = (float) (tempo / (double) noteLength (k) / 60.0);
                factor = 1.0f;
            }

            // setupLfo
            const float fs = (float) controlRate;
            float rate = tempoRate;
            if (rate == 0.0f || std::isnan (rate))
                rate = std::exp (p.speed * factor * factor * 6.9077554f - 3.912023f);
            lfo.depth = 1.0f;
            const int shape = choiceIndex (p.shape, 30);
            if (shape >= 1 && shape <= 5)
                lfo.setRate (shape, fs, rate);
            else if (shape == 6 || shape == 7)
            {
                lfo.setRate (shape, fs, 0.0f);
                if (transport.available)
                    lockToHost (fs, shape == 6 ? 1.0f : 16.0f, position, tempo);
            }
            else
                lfo.setRate (0, fs, rate);
        }
    }


    static void decodeSlope (float value, int& order, float& bandwidth)
    {
        static constexpr int orders[] { 0, 1, 2, 4, 8 };
        static constexpr float bandwidths[] { 3.0f, 2.0f, 1.25f, 0.70710677f, 0.5f };
        const int index = choiceIndex (value, 10);
        order = index >= 0 && index <= 4 ? orders[index] : 0;
        bandwidth = index >= 0 && index <= 4 ? bandwidths[index] : 3.0f;
    }

    void updateEngine()
    {
        ++updates;
        if (hostRate > 999.0 && hostRate < 10000000001.0)
            engineSampleRate = hostRate;
        const double controlRate = 1.0 * engineSampleRate;
        modulationActive = false;

        const double position = transport.available ? transport.at (transport.blockStart + frameInBlock) : 0.0;
        const double tempo = transport.available ? transport.bpm : 0.0;
        // "Tempo" LFOs stand at their start without a position or at 0; the
        // others run, and start again when the transport plays from 0.
        const bool noPosition = ! transport.available || position == 0.0;
        const bool playsFromStart = transport.available && transport.playing && position == 0.0;
        for (int k = 0; k < 6; ++k)
            if (choiceIndex (parameters.lfo[k].sync, 10) == 3 ? noPosition : playsFromStart)
                lfos[k].reset();

        lfoPrePass (controlRate, position);

        // A change of type or slope applies at once the first time; later it
        // starts a crossfade of 10 ms, or waits while one is running.
        int hpOrder = 0, lpOrder = 0;
        float hpBandwidth = 0.0f, lpBandwidth = 0.0f;
        decodeSlope (parameters.hpMode, hpOrder, hpBandwidth);
        decodeSlope (parameters.lpMode, lpOrder, lpBandwidth);
        const int typeIndex = choiceIndex (parameters.filtMode, 10);
        const int type = typeIndex == 0 || typeIndex == 1 ? typeIndex : 2;
        const bool change = type != chain.type || hpOrder != chain.hpOrder || lpOrder != chain.lpOrder;
        const bool waiting = change && fading;
        waitingSwitches += waiting ? 1 : 0;
        if (! waiting)
        {
            if (change && chainSet)
            {
                oldChain = chain;
                fadeLength = std::max (1, (int) (controlRate * 0.01));
                fadeDone = 0;
                fading = true;
                ++crossfades;
            }
            chainSet = true;
            chain.type = type;
            chain.hpOrder = hpOrder;
            chain.lpOrder = lpOrder;
            hpPeakBandwidth = hpBandwidth;
            lpPeakBandwidth = lpBandwidth;
        }

        float seqHp = 0.0f, seqLp = 0.0f;
        runSequencer (position, seqHp, seqLp);
        float sums[4] { seqHp, seqLp, 0.0f, 0.0f };
        lfoPass (controlRate, position, tempo, sums);
        const float sumHpFreq = sums[0], sumLpFreq = sums[1], sumHpReso = sums[2], sumLpReso = sums[3];
        modulatedUpdates += modulationActive ? 1 : 0;

        const float glideTime = modulationActive ? 0.004f : 0.02f;
        const float r = (float) controlRate;
        for (auto* s : { &hpFreqSmoother, &lpFreqSmoother, &hpResoSmoother, &lpResoSmoother })
            s->step = r > 0.0f ? std::fabs (s->target - s->current) / (r * glideTime) : 1.0e20f;

        hpFreqSmoother.target = clampUnit (parameters.hpFreq + sumHpFreq * 0.16666667f);
        lpFreqSmoother.target = clampUnit (parameters.lpFreq + sumLpFreq * 0.16666667f);
        hpResoSmoother.target = clampUnit (parameters.hpReso + sumHpReso * 0.33333334f);
        lpResoSmoother.target = clampUnit (parameters.lpReso + sumLpReso * 0.33333334f);

        // The first update after the start stands at the targets.
        if (! smoothersSet)
            for (auto* s : { &hpFreqSmoother, &lpFreqSmoother, &hpResoSmoother, &lpResoSmoother })
                s->current = s->target;
        smoothersSet = true;

        hpFreqSmoother.advance();
        const float hpHz = std::exp (8.9871969f * hpFreqSmoother.current + 1.6094379f);
        lpFreqSmoother.advance();
        const float lpHz = std::exp (8.9871969f * lpFreqSmoother.current + 1.6094379f);

        if (chain.type == 1)
        {
            chain.ladderOffset.setRate (controlRate);
            chain.hpLadder.setup (controlRate, hpHz, chain.hpOrder, true, parameters.hpReso);
            chain.lpLadder.setup (controlRate, lpHz, chain.lpOrder, false, parameters.lpReso);
        }
        else
        {
            chain.hpBand.setRate (controlRate);
            chain.lpBand.setRate (controlRate);
            chain.hpFilter.setup (controlRate, hpHz, chain.hpOrder, true);
            chain.lpFilter.setup (controlRate, lpHz, chain.lpOrder, false);

            // A peak whose centre lies above 0.4 of the rate fades out by 0.45
            // of the rate (smoothstep), and is never designed above 0.45.
            const auto placeAndAmount = [&] (Peak& peak, double centre, float bandwidth, float resonance)
            {
                float level = 1.0f;
                if (centre / controlRate > 0.4)
                {
                    ++fadedPeaks;
                    const double above = std::min (centre / controlRate, 0.45);
                    const float t = (float) ((0.45 - above) / (0.45 - 0.4));
                    level = t * t * (3.0f - 2.0f * t);
                    centre = std::min (centre, 0.45 * controlRate);
                }
                const float amount = 10.0f * (resonance * resonance * resonance * resonance * resonance * resonance) * level;
                if (amount > 1.0e-7f)
                    peak.setup (controlRate, centre, bandwidth);
                return amount;
            };

            hpResoSmoother.advance();
            chain.hpPeakAmount = placeAndAmount (chain.hpPeak, hpHz, hpPeakBandwidth, hpResoSmoother.current);
            lpResoSmoother.advance();
            chain.lpPeakAmount = placeAndAmount (chain.lpPeak, lpHz * 0.9f, lpPeakBandwidth, lpResoSmoother.current);
        }

        const auto far = [] (const Follower& s, float tolerance) { return std::fabs (s.target - s.current) > tolerance; };
        if (modulationActive || waiting || far (hpFreqSmoother, 0.0002f) || far (lpFreqSmoother, 0.0002f) || far (hpResoSmoother, 0.0003f)
            || far (lpResoSmoother, 0.0003f))
            refreshRequested = true;
    }

    void processStereoSample (float inLeft, float inRight, float& outLeft, float& outRight)
    {
        const float watched[4] { parameters.hpFreq, parameters.lpFreq, parameters.hpReso, parameters.lpReso };
        for (int i = 0; i < 4; ++i)
        {
            if (watched[i] < lastValues[i] || watched[i] > lastValues[i])
            {
                lastValues[i] = watched[i];
                refreshRequested = true;
                break;
            }
        }

        double x[2] { inLeft, inRight };
        butterworthFrames += chain.type == 0 ? 1 : 0;
        ladderFrames += chain.type == 1 ? 1 : 0;
        int injections = 0;
        for (int c = 0; c < 2; ++c)
            x[c] = chain.process (c, x[c], injections);
        peakInjections += injections / 2;

        if (fading)
        {
            ++fadeDone;
            if (fadeDone >= fadeLength)
                fading = false;
            else
            {
                // Equal gain, along a smoothstep from the old chain to the new.
                const double t = (double) fadeDone / (double) fadeLength;
                const double w = t * t * (3.0 - 2.0 * t);
                int ignored = 0;
                for (int c = 0; c < 2; ++c)
                {
                    const double old = oldChain.process (c, c == 0 ? (double) inLeft : (double) inRight, ignored);
                    x[c] = x[c] * w + old * (1.0 - w);
                }
            }
        }

        outLeft = (float) x[0];
        outRight = (float) x[1];
    }

    // One block, as the processor base runs it, with denormals flushed.
    void processBlock (float* left, float* right, int frames, const HostReport& report)
    {
        juce::ScopedNoDenormals noDenormals;
        transport.beginBlock (report, frames, hostRate > 999.0 && hostRate < 10000000001.0 ? hostRate : engineSampleRate);
        frameInBlock = 0;
        for (int i = 0; i < frames; ++i)
        {
            // A NaN sample is silence; other values are clamped.
            const float inLeft = std::isnan (left[i]) ? 0.0f : std::min (std::max (left[i], -30.0f), 20.0f);
            const float inRight = std::isnan (right[i]) ? 0.0f : std::min (std::max (right[i], -20.0f), 20.0f);
            ++samplesSinceRefresh;
            if (refreshRequested || samplesSinceRefresh == 0)
            {
                refreshRequested = false;
                updateEngine();
            }
            processStereoSample (inLeft, inRight, left[i], right[i]);
            ++frameInBlock;
        }
    }
};
} // namespace model

// Automation as a host sends it, at block boundaries, to both engines.
struct Automation
{
    MainAudioProcessor& processor;
    model::Engine& engine;

    void set (juce::AudioParameterFloatBrantix& parameter, float& modelValue, float value)
    {
        static_cast<juce::AudioProcessorParameter&> (parameter).setValueNotifyingHost (value);
        ASSERT_EQ (parameter.get(), value);
        modelValue = value;
    }

    // Slopes and the filter type are not watched per frame; a host's write
    // reaches the engine through a refresh request.
    void setUnwatched (juce::AudioParameterFloatBrantix& parameter, float& modelValue, float value)
    {
        set (parameter, modelValue, value);
        engine.refreshRequested = true;
    }
};

struct Scenario
{
    const char* name;
    double sampleRate;
    unsigned seed;
    double seconds;
    bool modulated;
};

// A host whose transport the test moves block by block.
struct TestPlayHead : juce::AudioPlayHead
{
    model::HostReport report;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! report.answered)
            return {};
        PositionInfo info;
        info.setIsPlaying (report.playing);
        info.setBpm (report.bpm);
        info.setPpqPosition (report.ppq);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { report.numerator, report.denominator });
        return info;
    }
};

void PrintTo (const Scenario& scenario, std::ostream* os)
{
    *os << scenario.name;
}

class EngineEquivalence : public ::testing::TestWithParam<Scenario>
{
};

TEST_P (EngineEquivalence, OutputStaysWithinTheBoundOfAPlainModel)
{
    const auto scenario = GetParam();
    const int totalFrames = (int) (scenario.sampleRate * scenario.seconds);

    auto processor = std::make_unique<MainAudioProcessor>();
    processor->setRateAndBufferSizeDetails (scenario.sampleRate, 4096);
    processor->prepareToPlay (scenario.sampleRate, 4096);

    TestPlayHead playHead;
    processor->setPlayHead (&playHead);

    model::Engine engine;
    engine.hostRate = scenario.sampleRate;
    brantix::EngineProbe::seedLfos (brantix::EngineProbe::engine (*processor), 100u * scenario.seed);
    for (int k = 0; k < 6; ++k)
        engine.lfos[k].generator.seed (100u * scenario.seed + (unsigned) k);
    Automation automation { *processor, engine };
    auto& values = engine.parameters;

    std::mt19937 random (scenario.seed);
    const auto uniform = [&random] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (random); };
    const auto chance = [&uniform] (float p) { return uniform (0.0f, 1.0f) < p; };
    // Mostly named slopes, now and then any value (indexes 5..9 have no entry).
    const auto slopeValue = [&] { return chance (0.85f) ? (float) (random() % 5) / 9.0f : uniform (0.0f, 1.0f); };

    // Noise and a sweeping tone, different on each side, with short loud
    // bursts that the input clamp limits.
    std::vector<float> inLeft ((size_t) totalFrames), inRight ((size_t) totalFrames);
    for (int i = 0; i < totalFrames; ++i)
    {
        const double t = i / scenario.sampleRate;
        const float tone = (float) std::sin (2.0 * model::pi * (50.0 + 2000.0 * t) * t);
        const float burst = (i % 30000) < 40 ? 30.0f : 1.0f;
        inLeft[(size_t) i] = burst * (0.5f * tone + uniform (-0.4f, 0.4f));
        inRight[(size_t) i] = burst * (-0.3f * tone + uniform (-0.6f, 0.6f));
        // Now and then a sample that is not a number, from a faulty source upstream.
        if (i % 9973 == 17)
            inLeft[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
        if (i % 7919 == 5)
            inRight[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
    }

    std::vector<float> productLeft = inLeft, productRight = inRight;
    std::vector<float> modelLeft = inLeft, modelRight = inRight;
    juce::MidiBuffer midi;

    // Stretches of per-frame automation (short blocks, a write every block)
    // alternate with long blocks and quiet stretches in which every glide
    // settles; after a quiet stretch only a slope changes, which a design
    // cache keyed on the cutoff alone would miss.
    automation.set (*processor->hpReso, values.hpReso, 0.5f);
    automation.set (*processor->lpReso, values.lpReso, 0.6f);
    automation.setUnwatched (*processor->hpMode, values.hpMode, 4.0f / 9.0f);
    automation.setUnwatched (*processor->lpMode, values.lpMode, 3.0f / 9.0f);
    if (HasFatalFailure())
        return;

    // Modulation: LFO and step parameters, mostly away from neutral; now and
    // then everything neutral but the ring, or a sweep of the rarer settings.
    const auto depthValue = [&]
    {
        const int pick = (int) (random() % 10);
        if (pick == 0)
            return chance (0.5f) ? 0.5f : uniform (0.495f, 0.505f);  // neutral, exactly or nearly
        return pick == 1 ? (float) (random() % 2) : uniform (0.0f, 1.0f);
    };
    const int shapes[] { 0, 1, 2, 3, 4, 5, 6, 7, 12 };
    int plannedSegment = -1;
    const auto automateModulation = [&] (int at)
    {
        // Every shape and sync type on every LFO in turn, in nine stretches.
        const int segment = (int) ((std::int64_t) at * 9 / totalFrames);
        if (segment != plannedSegment)
        {
            plannedSegment = segment;
            for (size_t n = 0; n < 6; ++n)
            {
                automation.setUnwatched (*processor->lfoShape[n], values.lfo[n].shape,
                                         (float) shapes[(n + (size_t) segment) % 9] / 29.0f);
                automation.setUnwatched (*processor->lfoSync[n], values.lfo[n].sync,
                                         (float) ((n + (size_t) segment) % 4) / 9.0f);
            }
        }
        const int k = (int) (random() % 6);
        auto& v = values.lfo[k];
        const auto i = (size_t) k;
        const auto unwatched = [&] (juce::AudioParameterFloatBrantix* parameter, float& modelValue, float value)
        { automation.setUnwatched (*parameter, modelValue, value); };
        if (chance (0.1f))
            unwatched (processor->lfoShape[i], v.shape, (float) shapes[random() % 9] / 29.0f);
        if (chance (0.1f))
            unwatched (processor->lfoSync[i], v.sync, chance (0.9f) ? (float) (random() % 4) / 9.0f : uniform (0.0f, 1.0f));
        if (chance (0.3f))
            unwatched (processor->lfoMode[i], v.mode, (float) (random() % 17) / 16.0f);
        if (chance (0.3f))
            unwatched (processor->lfoSpeed[i], v.speed, chance (0.1f) ? (float) (random() % 2) : uniform (0.0f, 1.0f));
        if (chance (0.2f))
            unwatched (processor->lfoPhase[i], v.phase, uniform (0.0f, 1.0f));
        if (chance (0.3f))
        {
            // Now and then a careless host's NaN: the LFO's outputs are then
            // mostly NaN, and so are the sums they add to, even at depth 0.
            const float curve = chance (0.05f) ? std::numeric_limits<float>::quiet_NaN() : chance (0.2f) ? 0.5f : uniform (0.0f, 1.0f);
            static_cast<juce::AudioProcessorParameter&> (*processor->lfoCurve[i]).setValueNotifyingHost (curve);
            v.curve = curve;
            engine.refreshRequested = true;
        }
        if (chance (0.3f))
        {
            unwatched (processor->lfoToHpFreq[i], v.toHpFreq, depthValue());
            unwatched (processor->lfoToLpFreq[i], v.toLpFreq, depthValue());
            unwatched (processor->lfoToHpReso[i], v.toHpReso, depthValue());
            unwatched (processor->lfoToLpReso[i], v.toLpReso, depthValue());
        }
        if (chance (0.3f))
            unwatched (processor->lfoToNextLfo[i], v.toNext, depthValue());
        if (chance (0.3f))
        {
            const auto j = random() % 10;
            unwatched (processor->seqToHpFreq[j], values.stepHp[j], chance (0.2f) ? uniform (0.4995f, 0.5005f) : uniform (0.0f, 1.0f));
            unwatched (processor->seqToLpFreq[j], values.stepLp[j], chance (0.2f) ? uniform (0.4995f, 0.5005f) : uniform (0.0f, 1.0f));
        }
        if (chance (0.05f))
            unwatched (processor->seqOffset, values.offset, 0.5f + uniform (-8.0f, 8.0f) / 2048.0f);
        if (chance (0.02f))
        {
            // Nothing near the filters moves: only the ring, which alone does
            // not keep the engine updating every frame.
            for (size_t n = 0; n < 6; ++n)
            {
                unwatched (processor->lfoToHpFreq[n], values.lfo[n].toHpFreq, 0.5f);
                unwatched (processor->lfoToLpFreq[n], values.lfo[n].toLpFreq, 0.5f);
                unwatched (processor->lfoToHpReso[n], values.lfo[n].toHpReso, 0.5f);
                unwatched (processor->lfoToLpReso[n], values.lfo[n].toLpReso, 0.5f);
            }
            for (size_t n = 0; n < 10; ++n)
            {
                unwatched (processor->seqToHpFreq[n], values.stepHp[n], 0.5f);
                unwatched (processor->seqToLpFreq[n], values.stepLp[n], 0.5f);
            }
        }
    };

    // The host's transport: plays from 0, now and then stops, loops back,
    // jumps ahead by half a bar, changes tempo or time signature, or fails to
    // answer for a few blocks. It reports
    // positions it adds up itself, a little apart from the engine's own.
    auto& report = playHead.report;
    report.playing = scenario.modulated;
    const auto moveTransport = [&] (int)
    {
        if (! scenario.modulated)
            return;
        const int event = (int) (random() % 400);
        if (event == 0)
            report.playing = ! report.playing;
        else if (event == 1)
            report.ppq = std::max (0.0, std::floor (report.ppq / 4.0) * 4.0 - 4.0);  // loop back a bar
        else if (event == 2)
            report.ppq += 2.0;
        else if (event == 3)
            report.bpm = report.bpm == 120.0 ? 93.5 : 120.0;
        else if (event == 4)
        {
            const int signatures[][2] { { 4, 4 }, { 3, 4 }, { 6, 8 }, { 7, 8 } };
            const auto& next = signatures[random() % 4];
            report.numerator = next[0];
            report.denominator = next[1];
        }
        else if (event == 6 || (! report.answered && event < 100))
            report.answered = ! report.answered;  // the query fails for a while
        else if (event == 5)
            report.ppq = 0.0;
    };

    // The engine may compute its filter designs and its resonance limiter
    // with approximations whose errors are bounded: within 1e-5 of the model
    // after the first 0.3 s, within 1e-4 at any frame.
    constexpr double settledBound = 1.0e-5;
    constexpr double anyFrameBound = 1.0e-4;
    const int settledFrame = (int) (0.3 * scenario.sampleRate);
    const double levelDecay = std::exp (-1.0 / (0.1 * scenario.sampleRate));
    const auto clampedLevel = [] (float x) { return std::isnan (x) ? 0.0 : std::min (20.0, std::abs ((double) x)); };
    double level = 0.0, largest = 0.0;

    int start = 0, unansweredBlocks = 0, stormBlocks = 0, stormsDone = 0;
    bool quietBefore = false;
    while (start < totalFrames)
    {
        const int kind = (int) (random() % 10);
        const bool quiet = kind >= 8;
        const int length = quiet ? (int) (0.25 * scenario.sampleRate)
                         : kind < 3 ? 1 + (int) (random() % 8)
                         : kind < 6 ? 1 + (int) (random() % 64)
                                    : 1 + (int) (random() % 2048);
        int frames = std::min (totalFrames - start, length);

        // Twice a run, slopes switch every 16 frames for 100 blocks: faster
        // than a crossfade lasts, so switches wait for the running fade.
        if (stormBlocks == 0 && ((start >= totalFrames / 3 && stormsDone == 0) || (start >= 2 * totalFrames / 3 && stormsDone == 1)))
        {
            stormBlocks = 100;
            ++stormsDone;
        }
        if (stormBlocks > 0)
        {
            --stormBlocks;
            frames = std::min (totalFrames - start, 16);
            auto& mode = stormBlocks % 2 == 0 ? *processor->lpMode : *processor->hpMode;
            auto& modelMode = stormBlocks % 2 == 0 ? values.lpMode : values.hpMode;
            automation.setUnwatched (mode, modelMode, (float) (stormBlocks % 5) / 9.0f);
        }

        if (quietBefore)
        {
            if (chance (0.5f))
                automation.setUnwatched (*processor->hpMode, values.hpMode, slopeValue());
            else
                automation.setUnwatched (*processor->lpMode, values.lpMode, slopeValue());
        }
        else if (! quiet)
        {
            if (kind < 6 || chance (0.3f))
            {
                // Cutoffs and resonances wander, now and then jumping anywhere.
                const auto wander = [&] (float v)
                { return chance (0.05f) ? uniform (0.0f, 1.0f) : std::clamp (v + uniform (-0.01f, 0.01f), 0.0f, 1.0f); };
                automation.set (*processor->hpFreq, values.hpFreq, wander (values.hpFreq));
                automation.set (*processor->lpFreq, values.lpFreq, wander (values.lpFreq));
                automation.set (*processor->hpReso, values.hpReso, wander (values.hpReso));
                automation.set (*processor->lpReso, values.lpReso, wander (values.lpReso));
            }
            if (chance (0.02f))
                automation.setUnwatched (*processor->hpMode, values.hpMode, slopeValue());
            if (chance (0.02f))
                automation.setUnwatched (*processor->lpMode, values.lpMode, slopeValue());
        }
        quietBefore = quiet;

        if (scenario.modulated && (! quiet || chance (0.5f)))
            automateModulation (start);
        if (HasFatalFailure())
            return;
        moveTransport (frames);
        // At least one stretch in which the host's query fails, whatever the dice say.
        if (scenario.modulated && start <= totalFrames / 2 && totalFrames / 2 < start + frames)
            playHead.report.answered = false;

        // The filter type follows a plan: both named types, twice each, and
        // indexes without an entry (0.3 rounds to 3).
        const float typePlan[] { 0.0f, 1.0f / 9.0f, 0.3f, 0.0f, 1.0f / 9.0f, 0.0f };
        const float type = typePlan[(size_t) start * 6 / (size_t) totalFrames];
        if (type != values.filtMode)
            automation.setUnwatched (*processor->filtMode, values.filtMode, type);
        if (HasFatalFailure())
            return;

        float* channels[] { productLeft.data() + start, productRight.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, frames);
        processor->processBlock (buffer, midi);
        engine.processBlock (modelLeft.data() + start, modelRight.data() + start, frames, playHead.report);
        unansweredBlocks += playHead.report.answered ? 0 : 1;
        if (playHead.report.playing)
            playHead.report.ppq += frames * playHead.report.bpm / 60.0 / scenario.sampleRate;

        for (int i = start; i < start + frames; ++i)
        {
            const auto at = (size_t) i;
            // The bound holds for input within +-1; louder input (the bursts)
            // scales it, and the scale decays as the filters' ring does.
            level = std::max (level * levelDecay, std::max (clampedLevel (inLeft[at]), clampedLevel (inRight[at])));
            const double bound = (i < settledFrame ? anyFrameBound : settledBound) * std::max (1.0, level);
            const double difference = std::max (std::abs ((double) productLeft[at] - (double) modelLeft[at]),
                                                std::abs ((double) productRight[at] - (double) modelRight[at]));
            if (! (difference <= bound))
                FAIL() << "difference " << difference << " beyond " << bound << " at frame " << i << ": product "
                       << productLeft[at] << ", " << productRight[at] << "; model " << modelLeft[at] << ", "
                       << modelRight[at];
            largest = std::max (largest, difference / std::max (1.0, level));
        }
        start += frames;
    }

    char largestText[32];
    std::snprintf (largestText, sizeof largestText, "%.3g", largest);
    RecordProperty ("largest_difference_per_unit_level", largestText);

    // The run went through what it is meant to compare.
    EXPECT_GT (engine.updates, totalFrames / 4);
    EXPECT_GT (engine.butterworthFrames, totalFrames / 10);
    EXPECT_GT (engine.ladderFrames, totalFrames / 10);
    EXPECT_GT (engine.peakInjections, totalFrames / 10);
    EXPECT_GT (engine.crossfades, 10);
    EXPECT_GT (engine.waitingSwitches, 0);
    if (scenario.sampleRate < 90000.0)
    {
        EXPECT_GT (engine.fadedPeaks, 1000);  // the open lowpass's peak lies above 0.4 of the rate
    }
    if (scenario.modulated)
    {
        EXPECT_GT (engine.modulatedUpdates, totalFrames / 2);
        EXPECT_GT (unansweredBlocks, 0);
        EXPECT_GT (engine.hostLockedSteps, 1000);
        EXPECT_GT (engine.tempoResyncs, 10);
        EXPECT_GT (engine.wobblingSteps, 1000);
        EXPECT_GT (engine.ringSteps, 1000);
        for (int shape = 0; shape < 8; ++shape)
            EXPECT_GT (engine.shapeSteps[shape], 1000) << "shape " << shape;
    }
}

INSTANTIATE_TEST_SUITE_P (
    LongAutomatedSignals, EngineEquivalence,
    ::testing::Values (Scenario { "rate48k", 48000.0, 1u, 6.0, false }, Scenario { "rate44k1", 44100.0, 2u, 4.0, false },
                       Scenario { "rate96k", 96000.0, 3u, 3.0, false },
                       Scenario { "modulated48k", 48000.0, 4u, 12.0, true },
                       Scenario { "modulated44k1", 44100.0, 5u, 8.0, true },
                       Scenario { "modulated96k", 96000.0, 6u, 6.0, true },
                       Scenario { "rate192k", 192000.0, 7u, 3.0, false },
                       Scenario { "modulated192k", 192000.0, 8u, 3.0, true }),
    [] (const ::testing::TestParamInfo<Scenario>& scenarioInfo) { return std::string (scenarioInfo.param.name); });
} // namespace
