// When the engine updates its controls, and what its frame loop does to the
// input: the schedule the engine owns, observed frame by frame.

#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using brantix::EngineParameters;
using brantix::EngineProbe;

// An engine whose glides start where they are going and whose filters pass
// the audio: it updates only when its schedule says so, and its output is
// its input as the frame loop hands it on.
struct ScheduleRig
{
    brantix::Engine engine;
    brantix::ParameterStore settings { engine };
    long framesProcessed = 0;
    std::vector<long> updateFrames;  // 1-based number of the frame each update preceded

    ScheduleRig()
    {
        settings.change ([] (EngineParameters& p)
        {
            p.lpFreq = 0.0f;
            p.filterType = brantix::FilterType::passThrough;
        });
    }

    // One block of `numFrames` frames of `value`, handed over a frame at a time.
    void run (int numFrames, float value = 0.5f)
    {
        std::vector<float> left ((size_t) numFrames, value), right ((size_t) numFrames, value);
        engine.beginBlock ({ {}, 48000.0, 1 }, numFrames);
        for (int i = 0; i < numFrames; ++i)
        {
            const auto before = EngineProbe::updates (engine);
            engine.run (&left[(size_t) i], &right[(size_t) i], 1);
            ++framesProcessed;
            if (EngineProbe::updates (engine) != before)
                updateFrames.push_back (framesProcessed);
        }
    }

    std::int32_t framesSinceReset() const { return EngineProbe::samplesSinceReset (engine); }
};

TEST (Schedule, FirstFrameUpdatesBeforeItIsProcessed)
{
    ScheduleRig rig;
    rig.run (1);
    EXPECT_EQ (rig.updateFrames, std::vector<long> { 1 });
}

TEST (Schedule, ARefreshRequestUpdatesOnceBeforeTheNextFrame)
{
    ScheduleRig rig;
    rig.run (100);
    rig.updateFrames.clear();

    rig.engine.requestRefresh();
    EXPECT_TRUE (rig.engine.display().busy);
    EXPECT_EQ (rig.framesSinceReset(), 0);

    rig.run (50);
    EXPECT_EQ (rig.updateFrames, std::vector<long> { 101 });
    EXPECT_EQ (rig.framesSinceReset(), 50) << "the update's frame counts as the first";
    EXPECT_FALSE (rig.engine.display().busy);
}

TEST (Schedule, UpdatesPeriodicallyOnAFixedGridWhateverTheRequests)
{
    ScheduleRig quiet;
    for (int i = 0; i < 50; ++i)
        quiet.run (3900);  // 195,000 frames
    // The first frames also find the four glide targets "moved" from
    // nothing, one per frame.
    EXPECT_EQ (quiet.updateFrames, (std::vector<long> { 1, 2, 3, 4, 5, 65536, 131072 }));

    ScheduleRig requested;
    requested.run (1000);
    requested.engine.requestRefresh();
    requested.run (69000);
    EXPECT_EQ (requested.updateFrames, (std::vector<long> { 1, 2, 3, 4, 5, 1001, 65536 }));
}

TEST (Schedule, AGlideTargetUpdatesOnlyWhenItMoved)
{
    ScheduleRig rig;
    rig.run (100);
    rig.updateFrames.clear();

    rig.settings.moveTarget (&EngineParameters::hpFreq, 0.0f);  // written, but where it was
    rig.run (10);
    EXPECT_TRUE (rig.updateFrames.empty());

    rig.settings.moveTarget (&EngineParameters::hpFreq, 0.5f);
    rig.run (10);
    ASSERT_FALSE (rig.updateFrames.empty());
    EXPECT_EQ (rig.updateFrames.front(), 112) << "the frame after the one that found the move";
}

// A glide's step shrinks with the distance left and with the control rate;
// at an oversampled 192 kHz it becomes too small to move a float near the
// top of the scale. Every glide still arrives and the engine comes to rest.
TEST (Schedule, GlidesArriveAndTheEngineRestsAtEveryControlRate)
{
    struct Rate
    {
        double host;
        int oversampling;
    };
    for (const auto rate : { Rate { 48000.0, 1 }, Rate { 192000.0, 1 }, Rate { 48000.0, 8 }, Rate { 192000.0, 8 } })
    {
        SCOPED_TRACE (testing::Message() << rate.host << " Hz x" << rate.oversampling);
        brantix::Engine engine;
        brantix::ParameterStore settings { engine };
        std::vector<float> left (512), right (512);
        // The engine runs `oversampling` frames per host frame.
        const auto seconds = [&] (double s)
        {
            for (int done = 0; done < (int) (s * rate.host * rate.oversampling); done += 512)
                engine.process (left.data(), right.data(), 512, { {}, rate.host, rate.oversampling });
        };
        seconds (0.1);
        settings.change ([] (EngineParameters& p) { p.lpFreq = 0.97f; p.hpFreq = 0.62f; p.lpReso = 0.9f; });
        seconds (1.0);

        const auto before = EngineProbe::updates (engine);
        seconds (1.0);
        // Only the periodic refresh, every 65,536 frames of the control rate.
        EXPECT_LE (EngineProbe::updates (engine) - before, (long) (rate.host * rate.oversampling / 65536.0) + 1);
        const auto& glides = EngineProbe::glides (engine);
        EXPECT_NEAR (glides.current (brantix::Glides::lpFreq), 0.97f, 0.0002f);
        EXPECT_NEAR (glides.current (brantix::Glides::hpFreq), 0.62f, 0.0002f);
        EXPECT_NEAR (glides.current (brantix::Glides::lpReso), 0.9f, 0.0003f);
    }
}

TEST (SlewValue, AStepTooSmallToMoveTheFloatMovesByOneFloat)
{
    brantix::SlewValue up { 0.9f, 0.75f, 1.0e-8f };
    up.advance();
    EXPECT_EQ (up.current, std::nextafter (0.75f, 0.9f));
    brantix::SlewValue down { 0.5f, 0.75f, 1.0e-8f };
    down.advance();
    EXPECT_EQ (down.current, std::nextafter (0.75f, 0.5f));

    brantix::SlewValue still { 0.9f, 0.75f, 0.0f };  // a glide's first step after a new target
    still.advance();
    EXPECT_EQ (still.current, 0.75f);
    brantix::SlewValue close { 0.75f + 1.0e-7f, 0.75f, 1.0e-8f };
    close.advance();
    EXPECT_LE (close.current, close.target);
}

TEST (Schedule, FramesSinceResetSaturates)
{
    ScheduleRig rig;
    rig.run (10);
    EngineProbe::setRefreshState (rig.engine, false, std::numeric_limits<std::int32_t>::max() - 2);
    rig.run (10);
    EXPECT_EQ (rig.framesSinceReset(), std::numeric_limits<std::int32_t>::max());
}

// The frame count is not incremented atomically, so another thread's reset
// can be overwritten by the audio thread; the update that serves the request
// accompanying every reset starts the count again from the frame it prepares.
TEST (Schedule, ARequestRestartsTheFrameCountEvenWhenTheResetWasLost)
{
    ScheduleRig rig;
    rig.run (100);
    rig.updateFrames.clear();

    EngineProbe::setRefreshState (rig.engine, true, 100);
    rig.run (30);
    EXPECT_EQ (rig.updateFrames, std::vector<long> { 101 });
    EXPECT_EQ (rig.framesSinceReset(), 30);
}

TEST (Schedule, AnEmptyBlockProcessesNothing)
{
    ScheduleRig rig;
    rig.run (0);
    EXPECT_TRUE (rig.updateFrames.empty());
    EXPECT_TRUE (rig.engine.display().busy) << "the first update is still due";
}

struct ClampCase
{
    float left, right;
    float leftOut, rightOut;
};

class InputClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P (InputClamp, ChannelsHaveTheirOwnLimits)
{
    const auto c = GetParam();
    ScheduleRig rig;
    float left = c.left, right = c.right;
    rig.engine.process (&left, &right, 1, { {}, 48000.0, 1 });
    EXPECT_EQ (left, c.leftOut);
    EXPECT_EQ (right, c.rightOut);
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P (Table, InputClamp,
                          ::testing::Values (ClampCase { 0.5f, -0.25f, 0.5f, -0.25f },
                                             ClampCase { -25.0f, -25.0f, -25.0f, -20.0f },
                                             ClampCase { 30.0f, 30.0f, 20.0f, 20.0f },
                                             ClampCase { nan, nan, 0.0f, 0.0f },
                                             ClampCase { nan, -25.0f, 0.0f, -20.0f },
                                             ClampCase { -inf, -inf, -30.0f, -20.0f },
                                             ClampCase { inf, inf, 20.0f, 20.0f },
                                             ClampCase { -30.0f, -20.0f, -30.0f, -20.0f }));

TEST (FrameLoop, AMonoBlockRunsTheLeftChannelWithItsOwnLimits)
{
    ScheduleRig rig;
    std::vector<float> mono { -25.0f, -24.0f, 0.5f, 30.0f };
    rig.engine.process (mono.data(), nullptr, 4, { {}, 48000.0, 1 });
    EXPECT_EQ (mono, (std::vector<float> { -25.0f, -24.0f, 0.5f, 20.0f }));
}

TEST (FrameLoop, DenormalsAreFlushedOnlyWhileItRuns)
{
    ScheduleRig rig;
    volatile float smallest = FLT_MIN;
    float left = smallest * 0.5f, right = left;
    ASSERT_NE (left, 0.0f);
    rig.engine.process (&left, &right, 1, { {}, 48000.0, 1 });
    EXPECT_EQ (left, 0.0f) << "a denormal input reads as zero inside the engine";

    volatile float tiny = smallest * 0.5f;
    EXPECT_NE (tiny, 0.0f) << "the caller's floating-point mode must be restored";
}

// The output must not depend on how the host splits the signal into blocks,
// nor on whether the frames of a block are handed over at once or in parts.
TEST (FrameLoop, OutputIsIndependentOfBlockSplitting)
{
    const int total = 140000;
    std::vector<float> signal ((size_t) total);
    for (int i = 0; i < total; ++i)
        signal[(size_t) i] = std::sin ((float) i * 0.01f) * 2.0f;

    auto render = [&] (auto nextBlockSize, int runLength)
    {
        brantix::Engine engine;
        brantix::ParameterStore settings { engine };
        EngineProbe::seedLfos (engine, 7);
        settings.change ([] (EngineParameters& p)
        {
            p.lpFreq = 0.6f;
            p.lpReso = 0.5f;
            p.lfos[0].toLpFreq = 0.7f;
            p.lfos[1].shape = brantix::LfoShape::brownian;
            p.lfos[1].toHpReso = 0.4f;
        });
        std::vector<float> left (signal), right ((size_t) total);
        for (size_t i = 0; i < right.size(); ++i)
            right[i] = -signal[i];
        int pos = 0;
        while (pos < total)
        {
            const int n = std::min (nextBlockSize(), total - pos);
            engine.beginBlock ({ {}, 48000.0, 1 }, n);
            for (int done = 0; done < n; done += runLength)
                engine.run (&left[(size_t) (pos + done)], &right[(size_t) (pos + done)], std::min (runLength, n - done));
            pos += n;
        }
        left.insert (left.end(), right.begin(), right.end());
        return left;
    };

    const auto whole = render ([] { return 1 << 30; }, 1 << 30);
    EXPECT_EQ (render ([] { return 64; }, 64), whole);
    EXPECT_EQ (render ([] { return 4096; }, 7), whole);
    std::uint32_t state = 1234;
    EXPECT_EQ (render ([&state] { state = state * 1664525u + 1013904223u; return 1 + (int) (state >> 20) % 3000; }, 1 << 30),
               whole);
}
} // namespace
