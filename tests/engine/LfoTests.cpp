// The LFO record on its own: waveforms, curve, rates.

#include "engine/Lfo.h"
#include "engine/LfoBank.h"
#include "tests/support/EngineProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
using brantix::EngineProbe;
using brantix::Lfo;
using Shape = brantix::LfoShape;

struct ShapeCase
{
    Shape shape;
    float phase, phase2, phase3;
    float expected;
};

class LfoShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P (LfoShapes, RawOutputAtKnownPhases)
{
    const auto c = GetParam();
    Lfo lfo;
    EngineProbe::setShape (lfo, c.shape);
    EngineProbe::setPhases (lfo, c.phase, c.phase2, c.phase3);
    EXPECT_NEAR (lfo.getOutput(), c.expected, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Table, LfoShapes,
                          ::testing::Values (ShapeCase { Shape::sine, 0.25f, 0, 0, 1.0f },       // sine
                                             ShapeCase { Shape::sine, 0.75f, 0, 0, -1.0f },
                                             ShapeCase { Shape::sine, 0.0f, 0, 0, 0.0f },
                                             ShapeCase { Shape::triangle, 0.0f, 0, 0, -1.0f },       // triangle
                                             ShapeCase { Shape::triangle, 0.25f, 0, 0, 0.0f },
                                             ShapeCase { Shape::triangle, 0.5f, 0, 0, 1.0f },
                                             ShapeCase { Shape::triangle, 0.875f, 0, 0, -0.5f },
                                             ShapeCase { Shape::saw, 0.0f, 0, 0, 1.0f },        // saw
                                             ShapeCase { Shape::saw, 0.75f, 0, 0, -0.5f },
                                             ShapeCase { Shape::square, 0.0f, 0, 0, -1.0f },       // square
                                             ShapeCase { Shape::square, 0.4999f, 0, 0, -1.0f },
                                             ShapeCase { Shape::square, 0.5f, 0, 0, 1.0f },
                                             ShapeCase { Shape::square, 0.99f, 0, 0, 1.0f },
                                             ShapeCase { Shape::randomTriangle, 0.5f, 0.5f, 0.5f, 1.0f },  // random tri: mean of three
                                             ShapeCase { Shape::randomTriangle, 0.5f, 0.0f, 0.25f, 0.0f },
                                             ShapeCase { Shape::barLocked, 0.94f, 0, 0, -1.0f }));    // spike: u = 1, the cycle start

struct CurveCase
{
    float curve;       // -1..1
    float raw;         // triangle output before the curve
    float expected;
};

class LfoCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P (LfoCurve, BendsTheOutput)
{
    const auto c = GetParam();
    Lfo lfo;
    EngineProbe::setShape (lfo, Shape::triangle);
    const float phase = (c.raw + 1.0f) * 0.25f;  // triangle's rising half
    EngineProbe::setPhases (lfo, phase, phase, phase);
    lfo.setCurvePower (1.0f / std::exp (c.curve * 1.7f));
    EXPECT_NEAR (lfo.getOutput(), c.expected, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Table, LfoCurve,
                          ::testing::Values (CurveCase { 0.0f, 0.3f, 0.3f },        // middle: unchanged
                                             CurveCase { 0.0f, -0.8f, -0.8f },
                                             CurveCase { 1.0f, 0.0f, 0.955f },      // 2(1 - 0.5^5.47) - 1
                                             CurveCase { -1.0f, 0.0f, -0.955f },    // 2 * 0.5^5.47 - 1
                                             CurveCase { 1.0f, -1.0f, -1.0f },      // ends stay put
                                             CurveCase { -1.0f, 1.0f, 1.0f }));

TEST (Lfo, RateGivesIncrementsAndStopsWithoutAValidRate)
{
    Lfo lfo;
    lfo.setRate (Shape::triangle, 48000.0f, 2.0f);
    EXPECT_FLOAT_EQ (EngineProbe::increment (lfo), 2.0f / 48000.0f);
    EXPECT_FLOAT_EQ (EngineProbe::increment2 (lfo), (float) (2.0 * 1.28396548763 / 48000.0));
    EXPECT_FLOAT_EQ (EngineProbe::walkStep (lfo), 0.006f);
    EXPECT_FLOAT_EQ (EngineProbe::smoother (lfo).step, 0.01f / 48000.0f);

    lfo.setRate (Shape::saw, 48000.0f, -1.0f);
    EXPECT_EQ (EngineProbe::increment (lfo), 0.0f);
    EXPECT_EQ (lfo.currentShape(), Shape::saw);

    lfo.setRate (Shape::saw, 0.0f, 1.0f);
    EXPECT_EQ (EngineProbe::increment (lfo), 0.0f);
    EXPECT_EQ (EngineProbe::smoother (lfo).step, 1.0e20f);
}

// The editor looks at LFO outputs; looking must never change the sound.
TEST (Lfo, LookingAtASmoothedShapeLeavesItAlone)
{
    for (auto shape : { Shape::brownian, Shape::barLockedFractal })
    {
        Lfo lfo;
        EngineProbe::setShape (lfo, shape);
        EngineProbe::setPhases (lfo, 0.3f, 0.3f, 0.3f);
        EngineProbe::setWalk (lfo, 0.7f);
        auto& smoother = EngineProbe::smoother (lfo);
        smoother.current = 0.25f;
        smoother.target = -0.5f;

        EXPECT_EQ (lfo.peekOutput(), 0.25f);
        EXPECT_EQ (smoother.target, -0.5f) << "shape " << (int) shape;

        EXPECT_EQ (lfo.getOutput(), 0.25f);
        EXPECT_NE (smoother.target, -0.5f) << "the engine's read sets the target";
    }
}

} // namespace

// A quiet bank settles into only turning its phases; whatever would give a
// quiet LFO new increments must still reach it: the same increments as a
// bank that saw the change from the start.
namespace
{
using brantix::LfoBank;
using brantix::LfoClock;
using Settings = std::array<brantix::EngineParameters::Lfo, brantix::numLfos>;

struct QuietChange
{
    const char* what;
    void (*apply) (Settings&, LfoClock&);
};

class QuietBank : public ::testing::TestWithParam<QuietChange> {};

LfoClock hostClock()
{
    LfoClock clock;
    clock.frameRate = 48000.0;
    clock.hostAvailable = true;
    clock.tempo = 120.0;
    clock.position = 3.0;
    return clock;
}

void pass (LfoBank& bank, const LfoClock& clock)
{
    float sums[4] {};
    bank.prePass (clock);
    bank.run (sums, clock);
}

TEST_P (QuietBank, AChangeReachesLfosThatOnlyTurn)
{
    Settings settings {};
    LfoClock clock = hostClock();
    LfoBank bank;
    bank.configure (settings);
    for (int n = 0; n < 8; ++n)
        pass (bank, clock);
    const float secondBefore = EngineProbe::increment (bank.lfo (1));

    GetParam().apply (settings, clock);
    bank.configure (settings);
    pass (bank, clock);

    // The ring's effect depends on the first LFO's phase: it must move the
    // second LFO's rate at once.
    if (settings[0].toNextLfo != 0.0f)
    {
        EXPECT_NE (EngineProbe::increment (bank.lfo (1)), secondBefore);
        return;
    }

    LfoBank fresh;
    fresh.configure (settings);
    pass (fresh, clock);
    for (int k = 0; k < brantix::numLfos; ++k)
    {
        EXPECT_EQ (EngineProbe::increment (bank.lfo (k)), EngineProbe::increment (fresh.lfo (k))) << GetParam().what << ", LFO " << k;
        EXPECT_EQ (EngineProbe::increment2 (bank.lfo (k)), EngineProbe::increment2 (fresh.lfo (k))) << GetParam().what;
        EXPECT_EQ (bank.lfo (k).currentShape(), fresh.lfo (k).currentShape()) << GetParam().what;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, QuietBank,
                          ::testing::Values (QuietChange { "frame rate", [] (Settings&, LfoClock& c) { c.frameRate = 96000.0; } },
                                             QuietChange { "speed", [] (Settings& s, LfoClock&) { s[2].speed = 0.8f; } },
                                             QuietChange { "shape", [] (Settings& s, LfoClock&) { s[3].shape = Shape::saw; } },
                                             QuietChange { "bar lock", [] (Settings& s, LfoClock&) { s[4].shape = Shape::barLocked; } },
                                             QuietChange { "ring", [] (Settings& s, LfoClock&) { s[0].toNextLfo = 1.0f; } }));

TEST (QuietBank, TurnsAsOneLfoAloneTurns)
{
    // Phases of a quiet bank after many passes: each step the plain float sum.
    Settings settings {};
    settings[1].speed = 0.9f;
    LfoBank bank;
    bank.configure (settings);
    const LfoClock clock = hostClock();
    pass (bank, clock);
    const float step = EngineProbe::increment (bank.lfo (1));
    float phase = bank.lfo (1).currentPhase();
    for (int n = 0; n < 20000; ++n)
    {
        pass (bank, clock);
        phase += step;
        phase = phase >= 1.0f ? phase - 1.0f : phase;
    }
    EXPECT_EQ (bank.lfo (1).currentPhase(), phase);
    EXPECT_GT (step, 0.0f);
}
} // namespace

// A busy bank takes its outputs, curves and rates in batches; a bank whose
// settings are read again before every pass goes one LFO after the other.
// Both must move alike, bit for bit: the same increments, phases and sums.
namespace
{
// Each of `changes` replaces the settings from its pass on.
void expectBatchedMovesAsSingle (const Settings& settings, const std::vector<std::pair<int, Settings>>& changes = {})
{
    LfoBank batched, single;
    batched.seed (7);
    single.seed (7);
    batched.configure (settings);
    LfoClock clock = hostClock();
    const Settings* current = &settings;
    size_t nextChange = 0;
    for (int n = 0; n < 30000; ++n)
    {
        clock.position += 2.0 / 48000.0;
        if (nextChange < changes.size() && changes[nextChange].first == n)
        {
            current = &changes[nextChange++].second;
            batched.configure (*current);
        }
        single.configure (*current);
        float a[4] {}, b[4] {};
        batched.prePass (clock);
        single.prePass (clock);
        ASSERT_EQ (batched.run (a, clock), single.run (b, clock));
        for (int t = 0; t < 4; ++t)
            ASSERT_EQ (a[t], b[t]) << "pass " << n;
        for (int k = 0; k < brantix::numLfos; ++k)
        {
            ASSERT_EQ (EngineProbe::increment (batched.lfo (k)), EngineProbe::increment (single.lfo (k))) << "LFO " << k << ", pass " << n;
            ASSERT_EQ (EngineProbe::increment2 (batched.lfo (k)), EngineProbe::increment2 (single.lfo (k))) << "LFO " << k;
            ASSERT_EQ (batched.lfo (k).currentPhase(), single.lfo (k).currentPhase()) << "LFO " << k << ", pass " << n;
            ASSERT_EQ (EngineProbe::walk (batched.lfo (k)), EngineProbe::walk (single.lfo (k)));
        }
    }
}

TEST (BusyBank, MovesAsABankThatGoesOneLfoAfterTheOther)
{
    Settings settings {};
    for (size_t i = 0; i < settings.size(); ++i)
    {
        auto& s = settings[i];
        const float k = (float) i;
        s.shape = static_cast<Shape> (i);  // sine .. Brownian
        s.speed = 0.15f + 0.13f * k;
        s.curve = -0.9f + 0.37f * k;       // both bends, and 0.21 near straight
        s.toHpFreq = 0.4f - 0.1f * k;
        s.toLpReso = -0.3f;
        s.toNextLfo = i == 2 ? 0.0f : 0.9f - 0.3f * k;
    }
    settings[1].sync = brantix::SyncType::drunk;
    settings[3].sync = brantix::SyncType::tempo;
    settings[3].noteLength = 2.0f;
    settings[4].toHpFreq = settings[4].toLpReso = 0.0f;  // its output feeds the ring alone

    expectBatchedMovesAsSingle (settings);
}

// Quiet LFOs that only turn next to busy ones: a quiet one's output feeds
// the ring where its ring is on, and the quiet ones' wobbles stay put.
TEST (BusyBank, MovesAlikeNextToLfosThatOnlyTurn)
{
    Settings settings {};
    for (size_t i = 0; i < settings.size(); ++i)
    {
        settings[i].shape = static_cast<Shape> (i);  // sine .. Brownian
        settings[i].speed = 0.2f + 0.11f * (float) i;
        settings[i].curve = 0.5f - 0.2f * (float) i;
    }
    settings[0].toNextLfo = 0.8f;  // quiet itself, into the busy second LFO
    settings[1].toHpFreq = 0.5f;
    settings[1].sync = brantix::SyncType::wobbly;
    settings[3].toLpFreq = -0.6f;
    settings[3].toNextLfo = -0.7f;  // makes the fifth busy as well
    settings[5].toHpReso = 0.3f;
    expectBatchedMovesAsSingle (settings);
}

// The shapes the other way round (the sine and a "Random tri" in the second
// four, a Brownian walk in the first), straight and bent curves in one group,
// a wobble in each; then the Brownian LFO turns into a triangle while its
// output smoother still glides, which the busy passes must keep moving: it
// shows when the LFO is Brownian again.
TEST (BusyBank, MovesAlikeWithTheShapesTheOtherWayRound)
{
    Settings settings {};
    const Shape shapes[] { Shape::brownian, Shape::square, Shape::saw, Shape::triangle, Shape::randomTriangle, Shape::sine };
    for (size_t i = 0; i < settings.size(); ++i)
    {
        auto& s = settings[i];
        s.shape = shapes[i];
        s.speed = 0.9f - 0.12f * (float) i;
        s.curve = i % 2 == 0 ? 0.0f : 0.6f - 0.25f * (float) i;
        s.toLpFreq = 0.2f + 0.1f * (float) i;
        s.toNextLfo = 0.5f - 0.15f * (float) i;
    }
    settings[2].sync = brantix::SyncType::wobbly;
    settings[5].sync = brantix::SyncType::drunk;

    Settings triangle = settings;
    triangle[0].shape = Shape::triangle;
    expectBatchedMovesAsSingle (settings, { { 20000, triangle }, { 20300, settings } });
}
} // namespace
