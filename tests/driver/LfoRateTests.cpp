// The LFO speed a host shows is the rate the module runs: a speed typed into
// the host's parameter list reads back as typed, and a free-running LFO on the
// lowpass cutoff then moves the output's level at that rate.

#include "ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using namespace module_test;

constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr double pi = 3.14159265358979323846;

// The level of `s` in dB over windows of `window` frames.
std::vector<double> levelsDb (const Stereo& s, size_t window)
{
    std::vector<double> levels;
    for (size_t start = 0; start + window <= s.size(); start += window)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += (double) s.left[i] * s.left[i];
        levels.push_back (10.0 * std::log10 (sum / (double) window + 1.0e-20));
    }
    return levels;
}

struct Swing
{
    double cyclesPerSecond;
    double depthDb;
};

// How often a level curve (one value per `secondsPerValue`) rises through its
// middle, from the first such rise to the last; a rise counts once the curve
// was `hysteresisDb` below the middle.
Swing swingOf (const std::vector<double>& levels, double secondsPerValue, double hysteresisDb)
{
    const auto [low, high] = std::minmax_element (levels.begin(), levels.end());
    const double middle = 0.5 * (*low + *high);

    std::vector<double> rises;
    bool armed = false;
    for (size_t i = 1; i < levels.size(); ++i)
    {
        armed = armed || levels[i - 1] < middle - hysteresisDb;
        if (armed && levels[i - 1] < middle && levels[i] >= middle)
        {
            const double fraction = (middle - levels[i - 1]) / (levels[i] - levels[i - 1]);
            rises.push_back (((double) (i - 1) + fraction) * secondsPerValue);
            armed = false;
        }
    }

    const double cycles = rises.size() > 1 ? (double) (rises.size() - 1) / (rises.back() - rises.front()) : 0.0;
    return { cycles, *high - *low };
}

struct RateCase
{
    const char* typed;   // what the user types into the host's list
    double hz;           // the rate that text stands for
    double seconds;      // how long to listen: a few cycles after the glide
};

void PrintTo (const RateCase& c, std::ostream* os) { *os << "\"" << c.typed << "\""; }

class LfoRate : public ::testing::TestWithParam<RateCase> {};

TEST_P (LfoRate, TypedSpeedIsTheRateHeard)
{
    const auto c = GetParam();
    auto plugin = loadModule (rate, block);
    const Indexes at (*plugin);
    const int speed = indexOf (*plugin, "lfo1_speed");

    // Typed where the host shows it; at the default the text already reads
    // the rate the LFO runs.
    EXPECT_EQ (plugin->parameterDisplay (speed), "0.63 Hz") << "the default";
    ASSERT_TRUE (plugin->setParameterFromText (speed, c.typed));
    EXPECT_EQ (plugin->parameterDisplay (speed), c.typed);

    // A 24 dB/oct lowpass at 1 kHz, swung by LFO 1 (its default triangle, free
    // running) about an octave either way, over a 1 kHz sine.
    plugin->setParameter (at.lpMode, choice (3));
    plugin->setParameter (at.lpFreq, positionOf (1000.0));
    plugin->setParameter (indexOf (*plugin, "lfo1T_lpf"), 0.75f);

    const auto frames = (size_t) (c.seconds * rate);
    Stereo in { std::vector<float> (frames), std::vector<float> (frames) };
    for (size_t i = 0; i < frames; ++i)
        in.left[i] = in.right[i] = 0.25f * (float) std::sin (2.0 * pi * 1000.0 * (double) i / rate);
    const auto out = process (*plugin, in, block);

    // Windows of 10 ms (ten whole cycles of the sine); the first second, where
    // the cutoff glides down from its default, is left out.
    const size_t window = 480;
    const auto levels = levelsDb (out, window);
    const auto settled = std::vector<double> (levels.begin() + (long) (rate / (double) window), levels.end());
    const auto swing = swingOf (settled, (double) window / rate, 3.0);

    EXPECT_GT (swing.depthDb, 10.0) << "the LFO moves the cutoff";
    // The texts round to two figures (0.8 % at most); the measurement is
    // within 0.1 %.
    EXPECT_NEAR (swing.cyclesPerSecond, c.hz, 0.02 * c.hz) << "typed \"" << c.typed << "\"";
}

INSTANTIATE_TEST_SUITE_P (Table, LfoRate,
                          ::testing::Values (RateCase { "0.63 Hz", 0.63, 12.0 },   // the default rate
                                             RateCase { "4.0 sec", 0.25, 18.0 },   // a period
                                             RateCase { "5.0 Hz", 5.0, 4.0 }));

} // namespace
