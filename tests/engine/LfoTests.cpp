// The LFO record on its own: waveforms, curve, rates.

#include "engine/Lfo.h"
#include "tests/support/EngineProbe.h"

#include <gtest/gtest.h>

#include <cmath>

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
