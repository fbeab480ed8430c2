// The offset that the resonance limiter and the ladders' distortion make from
// lopsided signals is taken out; what the input itself carries passes where
// the filters pass it; the response above 20 Hz is what the filters and the
// peaks give; and the Butterworth path without resonance is untouched.

#include "EngineHarness.h"

#include "engine/ControlScales.h"
#include "engine/SlopeDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace engine_test;
using brantix::EngineParameters;
using brantix::FilterType;
using brantix::Slope;

// A chord of three saws, together at most 0.5.
float sawChord (double t)
{
    double sum = 0.0;
    for (const double hz : { 110.0, 138.59, 164.81 })
    {
        const double cycles = hz * t;
        sum += 2.0 * (cycles - std::floor (cycles)) - 1.0;
    }
    return (float) (sum * 0.5 / 3.0);
}

// Two tones with no offset but a lopsided wave.
float twoTones (double t)
{
    return (float) (0.3 * std::sin (2.0 * pi * 100.0 * t) + 0.3 * std::cos (2.0 * pi * 200.0 * t));
}

struct OffsetCase
{
    std::string name;
    std::function<void (EngineParameters&)> settings;
    std::function<float (double)> signal;
    float inputOffset;    // added to the signal
    bool offsetPasses;    // no highpass in the path: the input's offset comes through
    double signalRms = 0.01;  // at least this much signal is left
};

void PrintTo (const OffsetCase& c, std::ostream* os)
{
    *os << c.name;
}

class Offset : public ::testing::TestWithParam<OffsetCase> {};

// The mean of the output over two seconds, after 1.5 s to settle.
TEST_P (Offset, OutputCarriesNoOffsetOfTheFiltersMaking)
{
    const auto& c = GetParam();
    EngineHarness rig;
    rig.head.answered = false;
    rig.settings.change (c.settings);

    const int settle = (int) (1.5 * EngineHarness::rate), measured = (int) (2.0 * EngineHarness::rate);
    std::vector<float> input ((size_t) (settle + measured));
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = c.signal ((double) i / EngineHarness::rate) + c.inputOffset;
    const auto out = rig.run (input);

    double sum = 0.0, squares = 0.0;
    for (size_t i = (size_t) settle; i < out.size(); ++i)
    {
        sum += out[i];
        squares += (double) out[i] * out[i];
    }
    const double mean = sum / measured;
    const double expected = c.offsetPasses ? (double) c.inputOffset : 0.0;
    EXPECT_NEAR (mean, expected, 1.0e-3) << c.name;
    // Not silence: the offset is gone, the signal is not.
    const double variance = squares / measured - mean * mean;
    EXPECT_GT (std::sqrt (std::max (0.0, variance)), c.signalRms) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    Signals, Offset,
    ::testing::Values (
        OffsetCase { "sawChordLowpass12dB1kHzResonance1",
                     [] (EngineParameters& p) { p.lpFreq = cutoffAt (1000.0); p.lpReso = 1.0f; }, sawChord, 0.0f, false },
        OffsetCase { "twoTonesLowpass48dB150HzResonance1",
                     [] (EngineParameters& p) {
                         p.lpFreq = cutoffAt (150.0); p.lpSlope = Slope::db48; p.lpReso = 1.0f; p.hpSlope = Slope::bypass; },
                     twoTones, 0.0f, true },
        OffsetCase { "twoTonesWithOffsetLowpass48dBResonance1",
                     [] (EngineParameters& p) {
                         p.lpFreq = cutoffAt (150.0); p.lpSlope = Slope::db48; p.lpReso = 1.0f; p.hpSlope = Slope::bypass; },
                     twoTones, 0.2f, true },
        OffsetCase { "sawChordHighpass48dB200HzResonance1",
                     [] (EngineParameters& p) { p.hpFreq = cutoffAt (200.0); p.hpSlope = Slope::db48; p.hpReso = 1.0f; },
                     sawChord, 0.0f, false },
        OffsetCase { "twoTonesBothPeaks24dB",
                     [] (EngineParameters& p) {
                         p.hpFreq = cutoffAt (80.0); p.hpSlope = Slope::db24; p.hpReso = 1.0f;
                         p.lpFreq = cutoffAt (400.0); p.lpSlope = Slope::db24; p.lpReso = 1.0f; },
                     twoTones, 0.1f, false },
        OffsetCase { "twoTonesLadderLowpass8Stages300HzDrive1",
                     [] (EngineParameters& p) {
                         p.filterType = FilterType::grungeLadder; p.lpFreq = cutoffAt (300.0); p.lpSlope = Slope::db48;
                         p.lpReso = 1.0f; p.hpSlope = Slope::bypass; },
                     twoTones, 0.0f, true, 0.004 },
        OffsetCase { "twoTonesWithOffsetLadderLowpassDrive1",
                     [] (EngineParameters& p) {
                         p.filterType = FilterType::grungeLadder; p.lpFreq = cutoffAt (300.0); p.lpSlope = Slope::db48;
                         p.lpReso = 1.0f; p.hpSlope = Slope::bypass; },
                     twoTones, -0.25f, true, 0.004 },
        OffsetCase { "sawChordLadderHighpass100HzAndLowpass2kHzDrives1",
                     [] (EngineParameters& p) {
                         p.filterType = FilterType::grungeLadder; p.hpFreq = cutoffAt (100.0); p.hpSlope = Slope::db24;
                         p.hpReso = 1.0f; p.lpFreq = cutoffAt (2000.0); p.lpSlope = Slope::db48; p.lpReso = 1.0f; },
                     sawChord, 0.3f, false, 0.004 }),
    [] (const auto& info) { return info.param.name; });

// Turning the resonance off while its band's offset is being taken out lets
// that correction die away instead of dropping it: no step in the output.
TEST (Offset, ResonanceTurnedOffFadesTheCorrection)
{
    EngineHarness rig;
    rig.head.answered = false;
    rig.settings.change ([] (EngineParameters& p) { p.lpFreq = cutoffAt (1000.0); p.lpReso = 1.0f; });
    std::vector<float> input ((size_t) (2.0 * EngineHarness::rate));
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = sawChord ((double) i / EngineHarness::rate);

    const auto largestStep = [] (const std::vector<float>& x, size_t from, size_t to)
    {
        float largest = 0.0f;
        for (size_t i = from + 1; i < to; ++i)
            largest = std::max (largest, std::abs (x[i] - x[i - 1]));
        return largest;
    };

    const auto before = rig.run (input);
    rig.settings.change ([] (EngineParameters& p) { p.lpReso = 0.0f; });
    // A constant input from here: every step after the glide is the band's
    // correction leaving.
    const auto after = rig.run (std::vector<float> ((size_t) EngineHarness::rate, 0.1f));
    const size_t glide = (size_t) (0.05 * EngineHarness::rate);
    EXPECT_LT (largestStep (after, glide, after.size()), 1.0e-4f);
    EXPECT_LT (largestStep (after, 0, glide), largestStep (before, input.size() / 2, input.size()));
}

// ---- The response above 20 Hz ---------------------------------------------

// The chain's linear response without any offset blocking, from the designs'
// formulas: Butterworth sections by the bilinear transform, and each +20 dB
// peak's band (peak minus its input) added at its amount.
std::complex<double> designedResponse (const EngineParameters& p, double f, double rate)
{
    using C = std::complex<double>;
    const C z = std::polar (1.0, 2.0 * pi * f / rate);

    const auto butterworth = [&] (int order, double cutoff, bool highpass)
    {
        const double k = std::tan (pi * std::min (cutoff, 0.498 * rate) / rate);
        const C s = C (0.0, std::tan (pi * f / rate) / k);
        C h = 1.0;
        for (int i = 0; i < order / 2; ++i)
        {
            const double r = std::sin ((2.0 * i + 1.0) * pi / (4.0 * (order / 2)));
            h *= (highpass ? s * s : C (1.0)) / (s * s + 2.0 * r * s + 1.0);
        }
        return h;
    };
    const auto band = [&] (double centre, double bandwidth, float resonance)
    {
        const double w0 = 2.0 * pi * centre / rate, a = std::pow (10.0, 20.0 / 40.0);
        const double alpha = std::sin (w0) * std::sinh (std::log (2.0) / 2.0 * bandwidth * w0 / std::sin (w0));
        const C peak = (1.0 + alpha * a - 2.0 * std::cos (w0) / z + (1.0 - alpha * a) / (z * z))
                     / (1.0 + alpha / a - 2.0 * std::cos (w0) / z + (1.0 - alpha / a) / (z * z));
        return 1.0 + (double) brantix::peakAmount (resonance) * (peak - 1.0);
    };

    const auto hp = brantix::decodeSlope (p.hpSlope), lp = brantix::decodeSlope (p.lpSlope);
    const double hpHz = brantix::cutoffHz (p.hpFreq), lpHz = brantix::cutoffHz (p.lpFreq);
    C h = butterworth (hp.order, hpHz, true) * butterworth (lp.order, lpHz, false);
    if (hp.order > 0)
        h *= band (hpHz, hp.bandwidth, p.hpReso);
    if (lp.order > 0)
        h *= band (brantix::lowpassPeakRatio * lpHz, lp.bandwidth, p.lpReso);
    return h;
}

// The gain at `f` of a quiet sine (the limiter stays linear), fitted by least
// squares after the rings and the blockers have settled. `arrived` gets the
// cutoffs and resonances where the glides stopped (within their arrival
// distance of the settings).
double measuredGain (const EngineParameters& p, double f, EngineParameters& arrived)
{
    constexpr double level = 1.0e-4;
    EngineHarness rig;
    rig.head.answered = false;
    rig.settings.change ([&] (EngineParameters& e) { e = p; });
    rig.run ((int) EngineHarness::rate);  // the start-up glides arrive
    using brantix::Glides;
    arrived = p;
    arrived.hpFreq = rig.glides().current (Glides::hpFreq);
    arrived.lpFreq = rig.glides().current (Glides::lpFreq);
    arrived.hpReso = rig.glides().current (Glides::hpReso);
    arrived.lpReso = rig.glides().current (Glides::lpReso);

    const int settle = (int) (2.5 * EngineHarness::rate), fit = (int) EngineHarness::rate;
    std::vector<float> input ((size_t) (settle + fit));
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (float) (level * std::cos (2.0 * pi * f * (double) i / EngineHarness::rate));
    const auto out = rig.run (input);

    double cc = 0.0, ss = 0.0, cs = 0.0, yc = 0.0, ys = 0.0;
    for (size_t i = (size_t) settle; i < out.size(); ++i)
    {
        const double phase = 2.0 * pi * f * (double) i / EngineHarness::rate;
        const double c = std::cos (phase), s = std::sin (phase);
        cc += c * c;
        ss += s * s;
        cs += c * s;
        yc += out[i] * c;
        ys += out[i] * s;
    }
    const double det = cc * ss - cs * cs;
    const double a = (yc * ss - ys * cs) / det, b = (ys * cc - yc * cs) / det;
    return std::hypot (a, b) / level;
}

TEST (Offset, ResponseAbove20HzIsTheFiltersAndPeaksWithin0_1dB)
{
    struct Case
    {
        const char* name;
        std::function<void (EngineParameters&)> settings;
        std::vector<double> frequencies;
    };
    const Case cases[] {
        { "lowpass 12 dB at 1 kHz, resonance 1",
          [] (EngineParameters& p) { p.lpFreq = cutoffAt (1000.0); p.lpReso = 1.0f; },
          { 20.0, 30.0, 100.0, 500.0, 900.0, 2000.0 } },
        { "lowpass 48 dB at 150 Hz, resonance 1",
          [] (EngineParameters& p) { p.lpFreq = cutoffAt (150.0); p.lpSlope = Slope::db48; p.lpReso = 1.0f; p.hpSlope = Slope::bypass; },
          { 20.0, 40.0, 100.0, 135.0, 200.0 } },
        { "highpass 24 dB at 40 Hz, resonance 1",
          [] (EngineParameters& p) { p.hpFreq = cutoffAt (40.0); p.hpSlope = Slope::db24; p.hpReso = 1.0f; },
          { 20.0, 30.0, 40.0, 60.0, 1000.0 } },
        { "highpass 48 dB at 22 Hz, resonance 1, lowpass 24 dB at 3 kHz, resonance 0.8",
          [] (EngineParameters& p) {
              p.hpFreq = cutoffAt (22.0); p.hpSlope = Slope::db48; p.hpReso = 1.0f;
              p.lpFreq = cutoffAt (3000.0); p.lpSlope = Slope::db24; p.lpReso = 0.8f; },
          { 20.0, 22.0, 50.0, 2700.0, 5000.0 } },
    };
    for (const auto& c : cases)
    {
        EngineParameters p;
        c.settings (p);
        for (const double f : c.frequencies)
        {
            EngineParameters arrived;
            const double measuredDb = 20.0 * std::log10 (measuredGain (p, f, arrived));
            const double expectedDb = 20.0 * std::log10 (std::abs (designedResponse (arrived, f, EngineHarness::rate)));
            EXPECT_NEAR (measuredDb, expectedDb, 0.1) << c.name << " at " << f << " Hz";
        }
    }
}

// Without resonance nothing but the two Butterworth filters touches the
// frame: the engine's output is theirs, bit for bit, on a lopsided signal.
TEST (Offset, ButterworthWithoutResonanceIsTheFiltersAlone)
{
    for (const Slope slope : { Slope::db12, Slope::db48 })
    {
        EngineHarness rig;
        rig.head.answered = false;
        rig.settings.change ([slope] (EngineParameters& p) {
            p.hpFreq = cutoffAt (60.0); p.hpSlope = slope; p.lpFreq = cutoffAt (900.0); p.lpSlope = slope; });
        rig.run ((int) EngineHarness::rate);  // the start-up glides arrive

        // Up to the periodic refresh at frame 65,536, which may move the
        // arrived glides by their last step: nothing updates the filters.
        const auto& chain = brantix::EngineProbe::chain (rig.engine);
        auto hp = chain.hpFilter, lp = chain.lpFilter;
        std::vector<float> input (16000);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = sawChord ((double) i / EngineHarness::rate) + 0.1f;
        const auto out = rig.run (input);

        for (size_t i = 0; i < input.size(); ++i)
        {
            double l = input[i], r = input[i];
            hp.process (l, r);
            lp.process (l, r);
            ASSERT_EQ ((float) l, out[i]) << "frame " << i;
        }
    }
}
} // namespace
