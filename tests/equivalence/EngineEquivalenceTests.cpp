// The engine's caches and shortcuts must not change a single bit of output.
//
// A plain model of the engine, written here from the formulas of the frame
// loop, the driver and the three filters, runs next to the product processor
// on a long automated signal. The model takes no shortcut: every
// control update designs every filter of the selected type from scratch (no
// skipped set-ups, no cached sines, no cached normalisation), choices are
// decoded with std::round, and every formula is evaluated in the order it is
// written. Both outputs must agree bit for bit.
//
// The LFO and step parameters stay at their neutral defaults, where their
// contributions are exactly zero, so the model leaves them out.

#include "shell/MainAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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

    void advance()
    {
        if (current < target)
        {
            current += step;
            if (current > target)
                current = target;
        }
        else if (current > target)
        {
            current -= step;
            if (current < target)
                current = target;
        }
    }
};

struct Butterworth
{
    bool isHighpass = false;
    int sections = 0;
    bool hasFirstOrder = false;
    double numeratorMiddle = 2.0;
    double gain[maxSections] {}, feedback1[maxSections] {}, feedback2[maxSections] {};
    double z1[2][maxSections] {}, z2[2][maxSections] {};
    double firstGain = 0.0, firstPole = 0.0;
    double firstIn[2] {}, firstOut[2] {};

    void setup (double sampleRate, double frequency, int order, bool highpass)
    {
        const double cutoff = std::min ((double) 0.498f * sampleRate, frequency);
        isHighpass = highpass;
        hasFirstOrder = order % 2 == 1;
        sections = order / 2;
        const double k = std::tan (pi * cutoff / sampleRate);
        const double kSquared = k * k;
        numeratorMiddle = highpass ? -2.0 : 2.0;

        for (int j = sections; j < maxSections; ++j)
        {
            gain[j] = feedback1[j] = feedback2[j] = 0.0;
            z1[0][j] = z2[0][j] = z1[1][j] = z2[1][j] = 0.0;
        }

        for (int i = 0; i < sections; ++i)
        {
            const double s = std::sin ((2.0 * pi * i + pi) * (0.25 / sections));
            const double h = 2.0 * k * s + kSquared + 1.0;
            gain[i] = (highpass ? 1.0 : kSquared) / h;
            feedback1[i] = 2.0 * (1.0 - kSquared) / h;
            feedback2[i] = -(kSquared - 2.0 * k * s + 1.0) / h;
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
            const double w = x + feedback1[i] * z1[channel][i] + feedback2[i] * z2[channel][i];
            x = (w + numeratorMiddle * z1[channel][i] + z2[channel][i]) * gain[i];
            z2[channel][i] = z1[channel][i];
            z1[channel][i] = w;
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

// The normalised values of the parameters the model reads.
struct Parameters
{
    float hpFreq = 0.0f, lpFreq = 1.0f, hpReso = 0.0f, lpReso = 0.0f;
    float hpMode = 2.0f / 9.0f, lpMode = 2.0f / 9.0f, filtMode = 0.0f;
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
    int hpOrder = 0, lpOrder = 0;
    float hpPeakBandwidth = 1.0f, lpPeakBandwidth = 1.0f, hpPeakAmount = 0.0f, lpPeakAmount = 0.0f;
    float lastValues[4] { -1.0e20f, -1.0e20f, -1.0e20f, -1.0e20f };
    Butterworth hpFilter, lpFilter;
    Peak hpPeak, lpPeak;
    Ladder hpLadder, lpLadder;

    // What the run went through, so the test can tell it covered the paths.
    int updates = 0, butterworthFrames = 0, ladderFrames = 0, peakInjections = 0;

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

        decodeSlope (parameters.hpMode, hpOrder, hpPeakBandwidth);
        decodeSlope (parameters.lpMode, lpOrder, lpPeakBandwidth);

        const float sumHpFreq = 0.0f, sumLpFreq = 0.0f, sumHpReso = 0.0f, sumLpReso = 0.0f;

        const float glideTime = 0.02f;
        const float r = (float) controlRate;
        for (auto* s : { &hpFreqSmoother, &lpFreqSmoother, &hpResoSmoother, &lpResoSmoother })
            s->step = r > 0.0f ? std::fabs (s->target - s->current) / (r * glideTime) : 1.0e20f;

        hpFreqSmoother.target = clampUnit (parameters.hpFreq + sumHpFreq * 0.16666667f);
        lpFreqSmoother.target = clampUnit (parameters.lpFreq + sumLpFreq * 0.16666667f);
        hpResoSmoother.target = clampUnit (parameters.hpReso + sumHpReso * 0.33333334f);
        lpResoSmoother.target = clampUnit (parameters.lpReso + sumLpReso * 0.33333334f);

        hpFreqSmoother.advance();
        const float hpHz = std::exp (8.9871969f * hpFreqSmoother.current + 1.6094379f);
        lpFreqSmoother.advance();
        const float lpHz = std::exp (8.9871969f * lpFreqSmoother.current + 1.6094379f);

        if (choiceIndex (parameters.filtMode, 10) == 1)
        {
            hpLadder.setup (controlRate, hpHz, hpOrder, true, parameters.hpReso);
            lpLadder.setup (controlRate, lpHz, lpOrder, false, parameters.lpReso);
        }
        else
        {
            hpFilter.setup (controlRate, hpHz, hpOrder, true);
            lpFilter.setup (controlRate, lpHz, lpOrder, false);

            hpResoSmoother.advance();
            const float hr = hpResoSmoother.current;
            hpPeakAmount = 10.0f * (hr * hr * hr * hr * hr * hr);
            if (hpPeakAmount > 1.0e-7f)
                hpPeak.setup (controlRate, hpHz, hpPeakBandwidth);

            lpResoSmoother.advance();
            const float lr = lpResoSmoother.current;
            lpPeakAmount = 10.0f * (lr * lr * lr * lr * lr * lr);
            if (lpPeakAmount > 1.0e-7f)
                lpPeak.setup (controlRate, lpHz * 0.9f, lpPeakBandwidth);
        }

        const auto far = [] (const Follower& s, float tolerance) { return std::fabs (s.target - s.current) > tolerance; };
        if (far (hpFreqSmoother, 0.0002f) || far (lpFreqSmoother, 0.0002f) || far (hpResoSmoother, 0.0003f)
            || far (lpResoSmoother, 0.0003f))
            refreshRequested = true;
    }

    static double inject (double dry, double peaked, float amount)
    {
        const double halfPi = pi / 2.0;
        return dry + std::sin (std::min (std::max ((peaked - dry) * (double) amount, -halfPi), halfPi));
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
        switch (choiceIndex (parameters.filtMode, 10))
        {
            case 1:
                ++ladderFrames;
                for (int c = 0; c < 2; ++c)
                    x[c] = lpLadder.process (c, hpLadder.process (c, x[c]));
                break;

            case 0:
                ++butterworthFrames;
                for (int c = 0; c < 2; ++c)
                    x[c] = hpFilter.process (c, x[c]);
                if (hpPeakAmount > 1.0e-7f && hpOrder > 0)
                {
                    ++peakInjections;
                    for (int c = 0; c < 2; ++c)
                        x[c] = inject (x[c], hpPeak.process (c, x[c]), hpPeakAmount);
                }
                if (lpPeakAmount > 1.0e-7f && lpOrder > 0)
                {
                    ++peakInjections;
                    for (int c = 0; c < 2; ++c)
                        x[c] = inject (x[c], lpPeak.process (c, x[c]), lpPeakAmount);
                }
                for (int c = 0; c < 2; ++c)
                    x[c] = lpFilter.process (c, x[c]);
                break;

            default:
                break;
        }

        outLeft = (float) x[0];
        outRight = (float) x[1];
    }

    // One block, as the processor base runs it, with denormals flushed.
    void processBlock (float* left, float* right, int frames)
    {
        juce::ScopedNoDenormals noDenormals;
        for (int i = 0; i < frames; ++i)
        {
            const float inLeft = ! (left[i] >= -30.0f) ? -30.0f : std::min (left[i], 20.0f);
            const float inRight = ! (right[i] >= -20.0f) ? -20.0f : std::min (right[i], 20.0f);
            ++samplesSinceRefresh;
            if (refreshRequested || samplesSinceRefresh == 0)
            {
                refreshRequested = false;
                updateEngine();
            }
            processStereoSample (inLeft, inRight, left[i], right[i]);
        }
    }
};
} // namespace model

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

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
};

void PrintTo (const Scenario& scenario, std::ostream* os)
{
    *os << scenario.name;
}

class EngineEquivalence : public ::testing::TestWithParam<Scenario>
{
};

TEST_P (EngineEquivalence, OutputMatchesAPlainModelBitForBit)
{
    const auto scenario = GetParam();
    const int totalFrames = (int) (scenario.sampleRate * scenario.seconds);

    auto processor = std::make_unique<MainAudioProcessor>();
    processor->setRateAndBufferSizeDetails (scenario.sampleRate, 4096);
    processor->prepareToPlay (scenario.sampleRate, 4096);

    model::Engine engine;
    engine.hostRate = scenario.sampleRate;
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

    int start = 0;
    bool quietBefore = false;
    while (start < totalFrames)
    {
        const int kind = (int) (random() % 10);
        const bool quiet = kind >= 8;
        const int length = quiet ? (int) (0.25 * scenario.sampleRate)
                         : kind < 3 ? 1 + (int) (random() % 8)
                         : kind < 6 ? 1 + (int) (random() % 64)
                                    : 1 + (int) (random() % 2048);
        const int frames = std::min (totalFrames - start, length);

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
        engine.processBlock (modelLeft.data() + start, modelRight.data() + start, frames);

        for (int i = start; i < start + frames; ++i)
        {
            const auto at = (size_t) i;
            if (bitsOf (productLeft[at]) != bitsOf (modelLeft[at]) || bitsOf (productRight[at]) != bitsOf (modelRight[at]))
                FAIL() << "first difference at frame " << i << ": product " << productLeft[at] << ", "
                       << productRight[at] << "; model " << modelLeft[at] << ", " << modelRight[at];
        }
        start += frames;
    }

    // The run went through what it is meant to compare.
    EXPECT_GT (engine.updates, totalFrames / 4);
    EXPECT_GT (engine.butterworthFrames, totalFrames / 10);
    EXPECT_GT (engine.ladderFrames, totalFrames / 10);
    EXPECT_GT (engine.peakInjections, totalFrames / 10);
}

INSTANTIATE_TEST_SUITE_P (
    LongAutomatedSignals, EngineEquivalence,
    ::testing::Values (Scenario { "rate48k", 48000.0, 1u, 6.0 }, Scenario { "rate44k1", 44100.0, 2u, 4.0 },
                       Scenario { "rate96k", 96000.0, 3u, 3.0 }),
    [] (const ::testing::TestParamInfo<Scenario>& scenarioInfo) { return std::string (scenarioInfo.param.name); });
} // namespace
