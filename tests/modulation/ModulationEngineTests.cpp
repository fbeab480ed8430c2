// The LFOs and the steps inside the engine: tempo lock, the rate ring, when
// the engine keeps updating, and which steps are active where.

#include "ModulationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace modulation_test;

TEST (TempoLfo, OneBarAt120BpmCyclesAtHalfAHertzAndFollowsAJump)
{
    CountingProcessor p;
    Rig rig (p);
    set (p.lfoSync[0], entry (p.lfoSync[0], 3));     // "Tempo"
    set (p.lfoMode[0], entry (p.lfoMode[0], 6));     // "1 bar"
    set (p.lfoToHpFreq[0], 1.0f);                    // keeps the engine running every frame
    rig.head.playing = true;
    rig.head.ppq = 1.0;

    rig.run (4800);
    const float before = p.lfos[0].phase;
    rig.run (48000);  // one second
    const float after = p.lfos[0].phase;
    EXPECT_NEAR (std::fmod (after - before + 1.0f, 1.0f), 0.5f, 1.0e-3f) << "0.5 cycles per second";
    EXPECT_NEAR (p.lfos[0].increment, 0.5f / 48000.0f, 1.0e-9f);

    // Half a bar later the phase is half a cycle on, with the phase knob in the middle.
    const double position = rig.head.ppq;
    rig.head.ppq = position + 2.0;
    rig.run (1);
    const float expected = (float) std::fmod (position / 4.0 + 0.5, 1.0);
    EXPECT_NEAR (p.lfos[0].phase, expected, 1.0e-3f);
}

TEST (LfoRing, SixthLfoModulatesTheFirstOnesRateOnlyOutsideNeutral)
{
    auto firstIncrement = [] (float ringDepth)
    {
        CountingProcessor p;
        Rig rig (p);
        rig.head.ppq = 3.0;  // a position, so the LFOs run
        set (p.lfoToHpFreq[0], 1.0f);
        set (p.lfoShape[5], entry (p.lfoShape[5], 3));  // square: output +-1, never 0
        set (p.lfoToNextLfo[5], ringDepth);
        rig.run (100);
        return p.lfos[0].increment;
    };

    const float neutral = firstIncrement (0.5f);
    EXPECT_NE (firstIncrement (1.0f), neutral);
    EXPECT_NE (firstIncrement (0.0f), neutral);
    EXPECT_EQ (firstIncrement (0.504f), neutral);
    EXPECT_EQ (firstIncrement (0.496f), neutral);
}

TEST (LfoRing, RateDepthAloneDoesNotKeepTheEngineRunning)
{
    CountingProcessor p;
    Rig rig (p);
    rig.head.ppq = 3.0;
    set (p.lfoToNextLfo[2], 1.0f);
    rig.run (48000);  // let the initial glide settle
    const int settled = p.updates;
    rig.run (48000);
    EXPECT_LT (p.updates - settled, 10);

    set (p.lfoToLpReso[2], 0.8f);
    const int running = p.updates;
    rig.run (4800);
    EXPECT_EQ (p.updates - running, 4800);
}

// The engine keeps its own copy of the LFO and step settings; every way a
// value can change must reach it: a loaded document at the next frame, a
// write that nobody announces at the latest at the periodic refresh.
TEST (ModulationSettings, LoadedDocumentsAndUnannouncedWritesReachTheEngine)
{
    juce::MemoryBlock document;
    {
        MainAudioProcessor source;
        set (source.lfoToLpReso[2], 0.8f);
        set (source.seqToHpFreq[0], 0.9f);
        source.getStateInformation (document);
    }

    CountingProcessor p;
    Rig rig (p);
    rig.head.ppq = 3.0;  // step 1 is active here
    rig.run (48000);     // the start-up glide settles
    int before = p.updates;
    rig.run (4800);
    ASSERT_LT (p.updates - before, 10);

    p.setStateInformation (document.getData(), (int) document.getSize());
    before = p.updates;
    rig.run (480);
    EXPECT_EQ (p.updates - before, 480) << "the loaded depths keep the engine running";
    EXPECT_GT (p.hpFreqSmoother.target, p.hpFreq->get()) << "the loaded step shifts the cutoff";

    // Back to neutral without telling anyone: the engine learns it at the
    // periodic refresh, and then it calms down.
    static_cast<juce::AudioProcessorParameter&> (*p.lfoToLpReso[2]).setValue (0.5f);
    static_cast<juce::AudioProcessorParameter&> (*p.seqToHpFreq[0]).setValue (0.5f);
    rig.run (65536 + 48000);
    before = p.updates;
    rig.run (4800);
    EXPECT_LT (p.updates - before, 10);
    EXPECT_FLOAT_EQ (p.hpFreqSmoother.target, p.hpFreq->get());
}

TEST (LfoShapes, IndexesWithoutAnEntryPlayAsSine)
{
    CountingProcessor p;
    Rig rig (p);
    rig.head.ppq = 3.0;
    set (p.lfoShape[1], entry (p.lfoShape[1], 12));
    rig.run (16);
    EXPECT_EQ (p.lfos[1].shape.load(), 0);

    set (p.lfoShape[1], entry (p.lfoShape[1], 2));
    rig.run (16);
    EXPECT_EQ (p.lfos[1].shape.load(), 2);
}

// Where a Brownian LFO has walked after 2000 frames; a seed of 0 leaves the
// generators as the processor seeded them.
float brownianWalk (std::uint32_t seed)
{
    CountingProcessor p;
    if (seed != 0)
        for (auto& lfo : p.lfos)
            lfo.seed (seed);
    Rig rig (p);
    rig.head.ppq = 3.0;
    set (p.lfoShape[0], entry (p.lfoShape[0], 5));
    set (p.lfoToHpFreq[0], 1.0f);
    rig.run (2000);
    return p.lfos[0].walkValue.load();
}

TEST (LfoShapes, BrownianWalksDifferBetweenInstancesAndRepeatWhenSeeded)
{
    EXPECT_NE (brownianWalk (0), brownianWalk (0));
    EXPECT_EQ (brownianWalk (42), brownianWalk (42));
    EXPECT_NE (brownianWalk (42), 0.0f);
}

TEST (LfoTransport, WithoutAPositionTheLfosStandStill)
{
    for (bool answers : { false, true })
    {
        CountingProcessor p;
        Rig rig (p);
        rig.head.answers = answers;
        rig.head.ppq = 0.0;
        set (p.lfoToHpFreq[0], 1.0f);
        rig.run (100);
        const float held = p.lfos[0].phase;
        rig.run (4800);
        // Reset at every update, then one step on: the phase stands still.
        EXPECT_EQ (p.lfos[0].phase.load(), held) << (answers ? "at position 0" : "no position");
        EXPECT_EQ (held, p.lfos[0].increment);
    }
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
    CountingProcessor p;
    Rig rig (p);
    rig.head.ppq = c.position;
    set (p.seqOffset, (c.offsetQuarterNotes + 1024.0f) / 2048.0f);
    rig.run (1);
    for (size_t j = 0; j < 10; ++j)
        EXPECT_EQ (p.stepActive[j].load(), c.active[j]) << "step " << j + 1;
}

constexpr bool on = true, off = false;
INSTANTIATE_TEST_SUITE_P (Table, StepActivity,
                          ::testing::Values (StepCase { 0.0, 0.0f, { on, on, on, on, on, on, on, on, on, on } },
                                             StepCase { 0.5, 0.0f, { off, on, on, on, on, on, on, on, on, on } },
                                             StepCase { 3.0, 0.0f, { on, off, off, on, on, on, on, on, on, on } },
                                             StepCase { 0.0, -1.0f, { on, off, off, off, off, off, off, off, off, off } }));

TEST (Steps, OneFullStepReachesTheLimit)
{
    CountingProcessor p;
    Rig rig (p);
    rig.head.ppq = 0.0;  // all steps active
    set (p.hpFreq, 0.25f);
    set (p.seqToHpFreq[0], 1.0f);
    set (p.seqToLpFreq[3], 0.0f);
    rig.run (1);
    EXPECT_FLOAT_EQ (p.hpFreqSmoother.target, 0.25f + 2.0f * 0.16666667f);
    EXPECT_FLOAT_EQ (p.lpFreqSmoother.target, 1.0f - 2.0f * 0.16666667f);
}

TEST (Steps, NeutralBandDecidesWhetherTheyModulate)
{
    auto run = [] (float stepValue)
    {
        CountingProcessor p;
        Rig rig (p);
        rig.head.ppq = 0.0;
        set (p.hpFreq, 0.25f);
        set (p.seqToHpFreq[4], stepValue);
        rig.run (48000);
        const int settled = p.updates;
        rig.run (480);
        return std::make_pair (p.updates - settled, p.hpFreqSmoother.target);
    };

    const auto justInside = run (0.5005f);
    EXPECT_LT (justInside.first, 480) << "a step 0.0005 from neutral does not keep the engine running";
    EXPECT_FLOAT_EQ (justInside.second, 0.25f);

    const auto outside = run (0.502f);
    EXPECT_EQ (outside.first, 480);
    EXPECT_GT (outside.second, 0.25f);
}

} // namespace
