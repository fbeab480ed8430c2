// The LFOs and the steps inside the engine: tempo lock, the rate ring, when
// the engine keeps updating, and which steps are active where.

#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
using namespace engine_test;
using brantix::EngineParameters;
using brantix::EngineProbe;
using brantix::LfoShape;
using brantix::SyncType;

// Four quarter notes at 120 bpm last 2 s, so a one-bar LFO should gain half a cycle per second,
// which is 0.5 / 48000 ≈ 1.04e-5 of phase per frame.
TEST (TempoLfo, OneBarAt120BpmCyclesAtHalfAHertzAndFollowsAJump)
{
    EngineHarness rig;
    rig.settings.change ([] (EngineParameters& p)
    {
        p.lfos[0].sync = SyncType::tempo;
        p.lfos[0].noteLength = 4.0f;  // "1 bar"
        p.lfos[0].toHpFreq = 1.0f;    // keeps the engine running every frame
    });
    rig.head.playing = true;
    rig.head.ppq = 1.0;

    // Runs a tenth of a second first, so the measured second starts with the LFO already moving.
    rig.run (4800);
    const float before = rig.lfo (0).currentPhase();
    rig.run (48000);  // one second
    const float after = rig.lfo (0).currentPhase();
    // The phase may wrap past 1 during the second; adding 1 before fmod brings the difference back
    // into 0..1, e.g. 0.9 to 0.4 gives 0.5.
    EXPECT_NEAR (std::fmod (after - before + 1.0f, 1.0f), 0.5f, 1.0e-3f) << "0.5 cycles per second";
    EXPECT_NEAR (EngineProbe::increment (rig.lfo (0)), 0.5f / 48000.0f, 1.0e-9f);

    // Half a bar later the phase is half a cycle on, with the phase knob in the middle.
    const double position = rig.head.ppq;
    // Two quarter notes is half a bar, and the phase follows the bar position: (position + 2) / 4
    // mod 1, which is position / 4 + 0.5. For example, position 1.2 gives 0.8 after a single
    // frame.
    rig.head.ppq = position + 2.0;
    rig.run (1);
    const float expected = (float) std::fmod (position / 4.0 + 0.5, 1.0);
    EXPECT_NEAR (rig.lfo (0).currentPhase(), expected, 1.0e-3f);
}

// Each depth gets a fresh rig so that no earlier run carries over. The sixth LFO's ring feeds the
// first one. The square keeps its output at ±1, so any depth outside the neutral band has to
// change the increment.
TEST (LfoRing, SixthLfoModulatesTheFirstOnesRateOnlyOutsideNeutral)
{
    auto firstIncrement = [] (float ringDepth)
    {
        EngineHarness rig;
        rig.head.ppq = 3.0;  // a position, so the LFOs run
        rig.settings.change ([ringDepth] (EngineParameters& p)
        {
            // Gives the first LFO a filter target so the engine keeps updating it and its
            // increment is recomputed.
            p.lfos[0].toHpFreq = 1.0f;
            p.lfos[5].shape = LfoShape::square;  // output +-1, never 0
            p.lfos[5].toNextLfo = ringDepth;
        });
        rig.run (100);
        return EngineProbe::increment (rig.lfo (0));
    };

    // Depths of ±0.008 must leave the increment exactly as at 0. Depths of ±1 must move it.
    const float neutral = firstIncrement (0.0f);
    EXPECT_NE (firstIncrement (1.0f), neutral);
    EXPECT_NE (firstIncrement (-1.0f), neutral);
    EXPECT_EQ (firstIncrement (0.008f), neutral);
    EXPECT_EQ (firstIncrement (-0.008f), neutral);
}

// A ring depth with no filter target must let updates die down once the glides settle: fewer than
// 10 in a second.
TEST (LfoRing, RateDepthAloneDoesNotKeepTheEngineRunning)
{
    EngineHarness rig;
    rig.head.ppq = 3.0;
    rig.settings.change ([] (EngineParameters& p) { p.lfos[2].toNextLfo = 1.0f; });
    rig.run (48000);  // let the initial glide settle
    const auto settled = rig.updates();
    rig.run (48000);
    EXPECT_LT (rig.updates() - settled, 10);

    // A filter target on the same LFO makes every frame an update: 4800 frames give 4800 updates.
    rig.settings.change ([] (EngineParameters& p) { p.lfos[2].toLpReso = 0.6f; });
    const auto running = rig.updates();
    rig.run (4800);
    EXPECT_EQ (rig.updates() - running, 4800);
}

// Where a Brownian LFO has walked after 2000 frames; a seed of 0 leaves the
// generators as the engine seeded them.
float brownianWalk (std::uint32_t seed)
{
    EngineHarness rig;
    if (seed != 0)
        brantix::EngineProbe::seedLfos (rig.engine, seed);
    rig.head.ppq = 3.0;
    rig.settings.change ([] (EngineParameters& p)
    {
        p.lfos[0].shape = LfoShape::brownian;
        p.lfos[0].toHpFreq = 1.0f;
    });
    rig.run (2000);
    return EngineProbe::walk (rig.lfo (0));
}

// Two unseeded rigs walk apart, so each engine seeds its generators differently. Equal seeds give
// equal walks, and a nonzero walk shows the LFO moved in 2000 frames.
TEST (LfoShapes, BrownianWalksDifferBetweenInstancesAndRepeatWhenSeeded)
{
    EXPECT_NE (brownianWalk (0), brownianWalk (0));
    EXPECT_EQ (brownianWalk (42), brownianWalk (42));
    EXPECT_NE (brownianWalk (42), 0.0f);
}

// answers is whether the host reports a position, and runs is whether the LFO's phase must move
// over 4800 frames.
struct TransportCase
{
    const char* what;
    bool answers, playing;
    SyncType sync;
    bool runs;
};

// Free-running LFOs run whenever audio runs; a "Tempo" LFO stands at its
// start while the host reports no position or sits at 0.
class LfoTransport : public ::testing::TestWithParam<TransportCase> {};

TEST_P (LfoTransport, FreeLfosRunWithoutAPlayingTransport)
{
    const auto& c = GetParam();
    EngineHarness rig;
    rig.head.answered = c.answers;
    rig.head.playing = c.playing;
    rig.head.ppq = 0.0;
    rig.settings.change ([&] (EngineParameters& p)
    {
        p.lfos[0].toHpFreq = 1.0f;
        p.lfos[0].sync = c.sync;
    });
    rig.run (100);
    const float before = rig.lfo (0).currentPhase();
    rig.run (4800);
    if (c.runs)
        EXPECT_NE (rig.lfo (0).currentPhase(), before) << c.what;
    else
        // Reset at every update, then one step on: the phase stands still.
        EXPECT_EQ (rig.lfo (0).currentPhase(), before) << c.what;
}

// Time and Drunk LFOs run in every transport state listed here. Tempo LFOs stand still when there
// is no position or the host is stopped at 0.
INSTANTIATE_TEST_SUITE_P (
    Cases, LfoTransport,
    ::testing::Values (TransportCase { "Time, no position", false, false, SyncType::time, true },
                       TransportCase { "Time, stopped at 0", true, false, SyncType::time, true },
                       TransportCase { "Drunk, no position", false, false, SyncType::drunk, true },
                       TransportCase { "Time, playing from 0", true, true, SyncType::time, true },
                       TransportCase { "Tempo, no position", false, false, SyncType::tempo, false },
                       TransportCase { "Tempo, stopped at 0", true, false, SyncType::tempo, false }));

// The LFO first runs free with no transport until its phase is past 0.01, so a reset to 0 can be
// seen.
TEST (LfoTransport, ATransportThatPlaysFromTheStartRestartsFreeLfos)
{
    EngineHarness rig;
    rig.head.answered = false;
    rig.settings.change ([] (EngineParameters& p) { p.lfos[0].toHpFreq = 1.0f; });
    rig.run (4800);
    ASSERT_GT (rig.lfo (0).currentPhase(), 0.01f) << "ran without a transport";

    // The first block of playback from 0: reset at its first frame, then one
    // step on at each of its 64 frames.
    rig.head.answered = true;
    rig.head.playing = true;
    rig.head.ppq = 0.0;
    // A 64-frame block starting at 0: the reset at its first frame plus 64 steps leaves the phase
    // at 64 times the increment.
    rig.run (64, 64);
    const auto& lfo = rig.lfo (0);
    EXPECT_NEAR (lfo.currentPhase(), 64.0f * EngineProbe::increment (lfo), 1e-6f);
}

// position and offsetQuarterNotes are in quarter notes. active gives the lamp expected for each of
// the ten steps.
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
    EngineHarness rig;
    rig.head.ppq = c.position;
    rig.settings.change ([&c] (EngineParameters& p) { p.seqOffset = c.offsetQuarterNotes; });
    rig.run (1);
    // Reads the lamps after a single frame, so they reflect the starting position and offset.
    const auto lamps = rig.engine.display().stepLamps;
    for (size_t j = 0; j < 10; ++j)
        EXPECT_EQ (lamps[j], c.active[j]) << "step " << j + 1;
}

constexpr bool on = true, off = false;
// At 0 every step is on. At 0.5 the first step turns off. At 3.0 steps two and three are off. An
// offset of -1 at position 0 leaves only the first step on.
INSTANTIATE_TEST_SUITE_P (Table, StepActivity,
                          ::testing::Values (StepCase { 0.0, 0.0f, { on, on, on, on, on, on, on, on, on, on } },
                                             StepCase { 0.5, 0.0f, { off, on, on, on, on, on, on, on, on, on } },
                                             StepCase { 3.0, 0.0f, { on, off, off, on, on, on, on, on, on, on } },
                                             StepCase { 0.0, -1.0f, { on, off, off, off, off, off, off, off, off, off } }));

// A full step of +1 on step one raises the highpass target by 2 × 0.16666667 = 1/3, from 0.25 to
// about 0.583. A step of -1 on step four lowers the lowpass target by the same 1/3, from 1 to
// about 0.667.
TEST (Steps, OneFullStepReachesTheLimit)
{
    EngineHarness rig;
    rig.head.ppq = 0.0;  // all steps active
    rig.settings.moveTarget (&EngineParameters::hpFreq, 0.25f);
    rig.settings.change ([] (EngineParameters& p)
    {
        p.stepToHpFreq[0] = 1.0f;
        p.stepToLpFreq[3] = -1.0f;
    });
    rig.run (1);
    EXPECT_FLOAT_EQ (rig.glides().target (brantix::Glides::hpFreq), 0.25f + 2.0f * 0.16666667f);
    EXPECT_FLOAT_EQ (rig.glides().target (brantix::Glides::lpFreq), 1.0f - 2.0f * 0.16666667f);
}

// Each value runs a second to settle and then counts updates over 480 frames.
TEST (Steps, NeutralBandDecidesWhetherTheyModulate)
{
    auto run = [] (float stepValue)
    {
        EngineHarness rig;
        rig.head.ppq = 0.0;
        rig.settings.moveTarget (&EngineParameters::hpFreq, 0.25f);
        rig.settings.change ([stepValue] (EngineParameters& p) { p.stepToHpFreq[4] = stepValue; });
        rig.run (48000);
        const auto settled = rig.updates();
        rig.run (480);
        return std::make_pair (rig.updates() - settled, rig.glides().target (brantix::Glides::hpFreq));
    };

    // A step of 0.001 lies inside the neutral band: updates stop and the highpass target stays at
    // 0.25.
    const auto justInside = run (0.001f);
    EXPECT_LT (justInside.first, 480) << "a step of 0.001 does not keep the engine running";
    EXPECT_FLOAT_EQ (justInside.second, 0.25f);

    // A step of 0.004 lies outside the band: every frame updates and the target rises above 0.25.
    const auto outside = run (0.004f);
    EXPECT_EQ (outside.first, 480);
    EXPECT_GT (outside.second, 0.25f);
}

} // namespace
