// How an engine starts: at its settings, with no sweep of the cutoffs from
// their lowest; moves after the start still glide.

#include "EngineHarness.h"
#include "tests/support/Levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using brantix::EngineParameters;
using brantix::Glides;
using engine_test::EngineHarness;
using engine_test::pi;

using test_levels::peakOf;
using test_levels::rmsOf;

TEST (Start, AtDefaultsTheFirstTenMillisecondsAreAtTheSteadyLevel)
{
    EngineHarness rig;
    std::vector<float> tone (24000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin (2.0 * pi * 1000.0 * (double) i / EngineHarness::rate);
    const auto out = rig.run (tone);

    // 480 frames are ten whole periods of the tone, wherever they start.
    const double first = rmsOf (out, 0, 480), steady = rmsOf (out, 19200, 480);
    EXPECT_LT (std::abs (20.0 * std::log10 (first / steady)), 1.0) << first << " against " << steady;
}

TEST (Start, NoResonantPeakAboveTheSteadyOne)
{
    // Lowpass open, both resonances full: a burst of noise at the start and
    // the same burst again once everything has settled and rung out.
    EngineHarness rig;
    rig.settings.change ([] (EngineParameters& p) { p.lpReso = p.hpReso = 1.0f; });
    constexpr size_t burst = 4800, gap = 96000;
    std::vector<float> in (2 * burst + gap + 4800, 0.0f);
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (size_t i = 0; i < burst; ++i)
        in[i] = in[burst + gap + i] = uniform (generator);
    const auto out = rig.run (in);

    // Each burst with the 100 ms after it.
    const double start = peakOf (out, 0, burst + 4800), steady = peakOf (out, burst + gap, burst + 4800);
    RecordProperty ("start_peak", std::to_string (start));
    RecordProperty ("steady_peak", std::to_string (steady));
    EXPECT_GT (steady, 0.1);
    EXPECT_LE (start, steady * 1.01);
}

// A move after the start: an automation step (one target written) or a
// state load (every setting written) glides with its 20 ms time constant.
TEST (Start, MovesAfterTheStartGlide)
{
    for (const bool load : { false, true })
    {
        SCOPED_TRACE (load ? "state load" : "automation step");
        EngineHarness rig;
        rig.run (4800);
        if (load)
            rig.settings.change ([] (EngineParameters& p) { p.lpFreq = 0.3f; });
        else
            rig.settings.moveTarget (&EngineParameters::lpFreq, 0.3f);

        rig.run (2);
        EXPECT_EQ (rig.glides().target (Glides::lpFreq), 0.3f);
        EXPECT_GT (rig.glides().current (Glides::lpFreq), 0.99f) << "no jump";
        rig.run (960);
        EXPECT_NEAR (rig.glides().current (Glides::lpFreq), 1.0f - 0.7f * (1.0f - std::exp (-1.0f)), 0.01f);
    }
}

TEST (Start, ARestartStandsAtTheTargetsAtTheNextFrame)
{
    EngineHarness rig;
    rig.run (4800);
    rig.settings.moveTarget (&EngineParameters::hpReso, 0.8f);
    rig.settings.moveTarget (&EngineParameters::lpFreq, 0.3f);
    rig.run (100);
    ASSERT_GT (rig.glides().current (Glides::lpFreq), 0.4f) << "still gliding";

    rig.engine.startGlidesAtTargets();
    rig.run (1);
    for (const auto which : { Glides::hpFreq, Glides::lpFreq, Glides::hpReso, Glides::lpReso })
        EXPECT_EQ (rig.glides().current (which), rig.glides().target (which)) << "glide " << which;
    EXPECT_EQ (rig.glides().current (Glides::lpFreq), 0.3f);
}
} // namespace
