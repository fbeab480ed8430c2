// The tail the plug-in reports against the ring the engine really makes: an
// impulse after the settings have settled, measured until it stays 60 dB
// below its peak.

#include "EngineHarness.h"

#include "engine/TailLength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

namespace
{
using namespace engine_test;
using brantix::EngineParameters;
using brantix::FilterType;
using brantix::Slope;


struct TailCase
{
    const char* what;
    std::function<void (EngineParameters&)> settings;
};

// Seconds from the end of the input to the last frame above -60 dB of the
// output's peak after it: `out` starts at the frame after the input ends.
double lastAboveSixtyDb (const std::vector<float>& out)
{
    float peak = 0.0f;
    for (float v : out)
        peak = std::max (peak, std::abs (v));
    size_t last = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (std::abs (out[i]) > peak * 1.0e-3f)
            last = i;
    return (double) last / EngineHarness::rate;
}

// The longer of two rings, after the settings have settled: an impulse's,
// and the end of a held full-scale level (which the slew of a driven ladder
// lengthens).
double measuredRing (const TailCase& c, double& reported)
{
    EngineParameters p;
    c.settings (p);
    reported = brantix::tailSeconds (p, EngineHarness::rate);

    double longest = 0.0;
    for (const bool impulse : { true, false })
    {
        EngineHarness rig;
        rig.head.answered = false;
        rig.settings.change ([&] (EngineParameters& e) { e = p; });
        rig.run ((int) EngineHarness::rate); // glides settle
        auto out = rig.run (impulse ? 1 : (int) EngineHarness::rate / 2, 512, 1.0f);
        if (! impulse)
            out.clear();
        const auto ring = rig.run (10 * (int) EngineHarness::rate);
        out.insert (out.end(), ring.begin(), ring.end());
        longest = std::max (longest, lastAboveSixtyDb (out));
    }
    return longest;
}

class Tail : public ::testing::TestWithParam<TailCase> {};

TEST_P (Tail, CoversTheRingOfAnImpulse)
{
    double reported = 0.0;
    const double measured = measuredRing (GetParam(), reported);
    EXPECT_GE (reported, measured) << GetParam().what;
    // A bound, but not one that keeps hosts rendering silence for long.
    EXPECT_LE (reported, 4.0 * measured + 1.0) << GetParam().what << ": measured " << measured;
}

INSTANTIATE_TEST_SUITE_P (
    Settings, Tail,
    ::testing::Values (
        TailCase { "defaults", [] (EngineParameters&) {} },
        TailCase { "lowpass 74 Hz 48 dB", [] (EngineParameters& p) {
                      p.lpFreq = cutoffAt (74.0); p.lpSlope = Slope::db48; p.hpSlope = Slope::bypass; } },
        TailCase { "lowpass 74 Hz 48 dB, resonance 0.8", [] (EngineParameters& p) {
                      p.lpFreq = cutoffAt (74.0); p.lpSlope = Slope::db48; p.lpReso = 0.8f; p.hpSlope = Slope::bypass; } },
        TailCase { "lowpass 74 Hz 12 dB, resonance 1", [] (EngineParameters& p) {
                      p.lpFreq = cutoffAt (74.0); p.lpReso = 1.0f; p.hpSlope = Slope::bypass; } },
        TailCase { "highpass 74 Hz 48 dB, resonance 0.8", [] (EngineParameters& p) {
                      p.hpFreq = cutoffAt (74.0); p.hpSlope = Slope::db48; p.hpReso = 0.8f; } },
        TailCase { "lowpass 2 kHz 24 dB, resonance 0.6", [] (EngineParameters& p) {
                      p.lpFreq = cutoffAt (2000.0); p.lpSlope = Slope::db24; p.lpReso = 0.6f; p.hpSlope = Slope::bypass; } },
        TailCase { "Grunge Ladder lowpass 74 Hz, 8 stages, drive 1", [] (EngineParameters& p) {
                      p.filterType = FilterType::grungeLadder; p.lpFreq = cutoffAt (74.0);
                      p.lpSlope = Slope::db48; p.lpReso = 1.0f; p.hpSlope = Slope::bypass; } },
        TailCase { "Grunge Ladder highpass 200 Hz, drive 0.5", [] (EngineParameters& p) {
                      p.filterType = FilterType::grungeLadder; p.hpFreq = cutoffAt (200.0);
                      p.hpSlope = Slope::db24; p.hpReso = 0.5f; } },
        TailCase { "pass-through", [] (EngineParameters& p) { p.filterType = FilterType::passThrough; } }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

// Modulation that can pull the cutoff down lengthens the bound; with no
// filter in the way there is no tail at all.
TEST (Tail, FollowsTheModulationsReach)
{
    EngineParameters fixed;
    fixed.hpSlope = Slope::bypass;
    fixed.lpFreq = cutoffAt (500.0);
    fixed.lpSlope = Slope::db48;
    auto modulated = fixed;
    modulated.lfos[2].toLpFreq = -1.0f; // full depth, downward half of the swing
    EXPECT_GT (brantix::tailSeconds (modulated, 48000.0), 2.0 * brantix::tailSeconds (fixed, 48000.0));

    EngineParameters through;
    through.filterType = FilterType::passThrough;
    EXPECT_EQ (brantix::tailSeconds (through, 48000.0), 0.0);
}
} // namespace
