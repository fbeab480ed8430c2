// The LFOs and the steps inside the engine: tempo lock, the rate ring, when
// the engine keeps updating, and which steps are active where.

#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
using namespace engine_test;
using brantix::EngineParameters;
using brantix::lfoShapeSteps;
using brantix::SyncType;
using brantix::syncTypeSteps;

TEST (TempoLfo, OneBarAt120BpmCyclesAtHalfAHertzAndFollowsAJump)
{
    EngineRig rig;
    rig.write ([] (EngineParameters& p)
    {
        p.lfos[0].sync = entry (3, syncTypeSteps);               // "Tempo"
        p.lfos[0].noteValue = entry (6, brantix::numNoteValues);  // "1 bar"
        p.lfos[0].toHpFreq = 1.0f;                               // keeps the engine running every frame
    });
    rig.head.playing = true;
    rig.head.ppq = 1.0;

    rig.run (4800);
    const float before = rig.state().lfos[0].phase;
    rig.run (48000);  // one second
    const float after = rig.state().lfos[0].phase;
    EXPECT_NEAR (std::fmod (after - before + 1.0f, 1.0f), 0.5f, 1.0e-3f) << "0.5 cycles per second";
    EXPECT_NEAR (rig.state().lfos[0].increment, 0.5f / 48000.0f, 1.0e-9f);

    // Half a bar later the phase is half a cycle on, with the phase knob in the middle.
    const double position = rig.head.ppq;
    rig.head.ppq = position + 2.0;
    rig.run (1);
    const float expected = (float) std::fmod (position / 4.0 + 0.5, 1.0);
    EXPECT_NEAR (rig.state().lfos[0].phase, expected, 1.0e-3f);
}

TEST (LfoRing, SixthLfoModulatesTheFirstOnesRateOnlyOutsideNeutral)
{
    auto firstIncrement = [] (float ringDepth)
    {
        EngineRig rig;
        rig.head.ppq = 3.0;  // a position, so the LFOs run
        rig.write ([ringDepth] (EngineParameters& p)
        {
            p.lfos[0].toHpFreq = 1.0f;
            p.lfos[5].shape = entry (3, lfoShapeSteps);  // square: output +-1, never 0
            p.lfos[5].toNextLfo = ringDepth;
        });
        rig.run (100);
        return rig.state().lfos[0].increment;
    };

    const float neutral = firstIncrement (0.5f);
    EXPECT_NE (firstIncrement (1.0f), neutral);
    EXPECT_NE (firstIncrement (0.0f), neutral);
    EXPECT_EQ (firstIncrement (0.504f), neutral);
    EXPECT_EQ (firstIncrement (0.496f), neutral);
}

TEST (LfoRing, RateDepthAloneDoesNotKeepTheEngineRunning)
{
    EngineRig rig;
    rig.head.ppq = 3.0;
    rig.write ([] (EngineParameters& p) { p.lfos[2].toNextLfo = 1.0f; });
    rig.run (48000);  // let the initial glide settle
    const auto settled = rig.updates();
    rig.run (48000);
    EXPECT_LT (rig.updates() - settled, 10);

    rig.write ([] (EngineParameters& p) { p.lfos[2].toLpReso = 0.8f; });
    const auto running = rig.updates();
    rig.run (4800);
    EXPECT_EQ (rig.updates() - running, 4800);
}

TEST (LfoShapes, IndexesWithoutAnEntryPlayAsSine)
{
    EngineRig rig;
    rig.head.ppq = 3.0;
    rig.write ([] (EngineParameters& p) { p.lfos[1].shape = entry (12, lfoShapeSteps); });
    rig.run (16);
    EXPECT_EQ (rig.state().lfos[1].shape, 0);

    rig.write ([] (EngineParameters& p) { p.lfos[1].shape = entry (2, lfoShapeSteps); });
    rig.run (16);
    EXPECT_EQ (rig.state().lfos[1].shape, 2);
}

// Where a Brownian LFO has walked after 2000 frames; a seed of 0 leaves the
// generators as the engine seeded them.
float brownianWalk (std::uint32_t seed)
{
    EngineRig rig;
    if (seed != 0)
        rig.engine.seedLfos (seed);
    rig.head.ppq = 3.0;
    rig.write ([] (EngineParameters& p)
    {
        p.lfos[0].shape = entry (5, lfoShapeSteps);
        p.lfos[0].toHpFreq = 1.0f;
    });
    rig.run (2000);
    return rig.state().lfos[0].walkValue;
}

TEST (LfoShapes, BrownianWalksDifferBetweenInstancesAndRepeatWhenSeeded)
{
    EXPECT_NE (brownianWalk (0), brownianWalk (0));
    EXPECT_EQ (brownianWalk (42), brownianWalk (42));
    EXPECT_NE (brownianWalk (42), 0.0f);
}

struct TransportCase
{
    const char* what;
    bool answers, playing;
    int sync;
    bool runs;
};

// Free-running LFOs run whenever audio runs; a "Tempo" LFO stands at its
// start while the host reports no position or sits at 0.
class LfoTransport : public ::testing::TestWithParam<TransportCase> {};

TEST_P (LfoTransport, FreeLfosRunWithoutAPlayingTransport)
{
    const auto& c = GetParam();
    EngineRig rig;
    rig.head.answered = c.answers;
    rig.head.playing = c.playing;
    rig.head.ppq = 0.0;
    rig.write ([&] (EngineParameters& p)
    {
        p.lfos[0].toHpFreq = 1.0f;
        p.lfos[0].sync = entry (c.sync, syncTypeSteps);
    });
    rig.run (100);
    const float before = rig.state().lfos[0].phase;
    rig.run (4800);
    if (c.runs)
        EXPECT_NE (rig.state().lfos[0].phase, before) << c.what;
    else
        // Reset at every update, then one step on: the phase stands still.
        EXPECT_EQ (rig.state().lfos[0].phase, before) << c.what;
}

INSTANTIATE_TEST_SUITE_P (
    Cases, LfoTransport,
    ::testing::Values (TransportCase { "Time, no position", false, false, (int) SyncType::time, true },
                       TransportCase { "Time, stopped at 0", true, false, (int) SyncType::time, true },
                       TransportCase { "Drunk, no position", false, false, (int) SyncType::drunk, true },
                       TransportCase { "Time, playing from 0", true, true, (int) SyncType::time, true },
                       TransportCase { "Tempo, no position", false, false, (int) SyncType::tempo, false },
                       TransportCase { "Tempo, stopped at 0", true, false, (int) SyncType::tempo, false }));

TEST (LfoTransport, ATransportThatPlaysFromTheStartRestartsFreeLfos)
{
    EngineRig rig;
    rig.head.answered = false;
    rig.write ([] (EngineParameters& p) { p.lfos[0].toHpFreq = 1.0f; });
    rig.run (4800);
    ASSERT_GT (rig.state().lfos[0].phase, 0.01f) << "ran without a transport";

    // The first block of playback from 0: reset at its first frame, then one
    // step on at each of its 64 frames.
    rig.head.answered = true;
    rig.head.playing = true;
    rig.head.ppq = 0.0;
    rig.run (64, 64);
    const auto& lfo = rig.state().lfos[0];
    EXPECT_NEAR (lfo.phase, 64.0f * lfo.increment, 1e-6f);
}

struct StepCase
{
    double position;
    float offsetQuarterNotes;
    std::array<bool, 10> active;
};

class StepActivity : public ::testing::TestWithParam<StepCase> {};

TEST_P (StepActivity, FollowsTheShiftedHostPosition)
{
    const auto c = GetParam();
    EngineRig rig;
    rig.head.ppq = c.position;
    rig.write ([&c] (EngineParameters& p) { p.seqOffset = (c.offsetQuarterNotes + 1024.0f) / 2048.0f; });
    rig.run (1);
    const auto lamps = rig.engine.display().stepLamps;
    for (size_t j = 0; j < 10; ++j)
        EXPECT_EQ (lamps[j], c.active[j]) << "step " << j + 1;
}

constexpr bool on = true, off = false;
INSTANTIATE_TEST_SUITE_P (Table, StepActivity,
                          ::testing::Values (StepCase { 0.0, 0.0f, { on, on, on, on, on, on, on, on, on, on } },
                                             StepCase { 0.5, 0.0f, { off, on, on, on, on, on, on, on, on, on } },
                                             StepCase { 3.0, 0.0f, { on, off, off, on, on, on, on, on, on, on } },
                                             StepCase { 0.0, -1.0f, { on, off, off, off, off, off, off, off, off, off } }));

TEST (Steps, OneFullStepReachesTheLimit)
{
    EngineRig rig;
    rig.head.ppq = 0.0;  // all steps active
    rig.moveTarget (&EngineParameters::hpFreq, 0.25f);
    rig.write ([] (EngineParameters& p)
    {
        p.stepToHpFreq[0] = 1.0f;
        p.stepToLpFreq[3] = 0.0f;
    });
    rig.run (1);
    EXPECT_FLOAT_EQ (rig.state().hpFreqSmoother.target, 0.25f + 2.0f * 0.16666667f);
    EXPECT_FLOAT_EQ (rig.state().lpFreqSmoother.target, 1.0f - 2.0f * 0.16666667f);
}

TEST (Steps, NeutralBandDecidesWhetherTheyModulate)
{
    auto run = [] (float stepValue)
    {
        EngineRig rig;
        rig.head.ppq = 0.0;
        rig.moveTarget (&EngineParameters::hpFreq, 0.25f);
        rig.write ([stepValue] (EngineParameters& p) { p.stepToHpFreq[4] = stepValue; });
        rig.run (48000);
        const auto settled = rig.updates();
        rig.run (480);
        return std::make_pair (rig.updates() - settled, rig.state().hpFreqSmoother.target);
    };

    const auto justInside = run (0.5005f);
    EXPECT_LT (justInside.first, 480) << "a step 0.0005 from neutral does not keep the engine running";
    EXPECT_FLOAT_EQ (justInside.second, 0.25f);

    const auto outside = run (0.502f);
    EXPECT_EQ (outside.first, 480);
    EXPECT_GT (outside.second, 0.25f);
}

} // namespace
