// The LFO record on its own: waveforms, curve, rates.

#include "engine/Lfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct ShapeCase
{
    int shape;
    float phase, phase2, phase3;
    float expected;
};

class LfoShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P (LfoShape, RawOutputAtKnownPhases)
{
    const auto c = GetParam();
    Lfo lfo;
    lfo.shape = c.shape;
    lfo.phase = c.phase;
    lfo.phase2 = c.phase2;
    lfo.phase3 = c.phase3;
    EXPECT_NEAR (lfo.getOutput(), c.expected, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Table, LfoShape,
                          ::testing::Values (ShapeCase { 0, 0.25f, 0, 0, 1.0f },       // sine
                                             ShapeCase { 0, 0.75f, 0, 0, -1.0f },
                                             ShapeCase { 0, 0.0f, 0, 0, 0.0f },
                                             ShapeCase { 1, 0.0f, 0, 0, -1.0f },       // triangle
                                             ShapeCase { 1, 0.25f, 0, 0, 0.0f },
                                             ShapeCase { 1, 0.5f, 0, 0, 1.0f },
                                             ShapeCase { 1, 0.875f, 0, 0, -0.5f },
                                             ShapeCase { 2, 0.0f, 0, 0, 1.0f },        // saw
                                             ShapeCase { 2, 0.75f, 0, 0, -0.5f },
                                             ShapeCase { 3, 0.0f, 0, 0, -1.0f },       // square
                                             ShapeCase { 3, 0.4999f, 0, 0, -1.0f },
                                             ShapeCase { 3, 0.5f, 0, 0, 1.0f },
                                             ShapeCase { 3, 0.99f, 0, 0, 1.0f },
                                             ShapeCase { 4, 0.5f, 0.5f, 0.5f, 1.0f },  // random tri: mean of three
                                             ShapeCase { 4, 0.5f, 0.0f, 0.25f, 0.0f },
                                             ShapeCase { 6, 0.94f, 0, 0, -1.0f },      // spike: u = 1, the cycle start
                                             ShapeCase { 9, 0.3f, 0, 0, 0.0f }));      // no such shape

struct CurveCase
{
    float curve;       // the curve parameter's normalised value
    float raw;         // triangle output before the curve
    float expected;
};

class LfoCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P (LfoCurve, BendsTheOutput)
{
    const auto c = GetParam();
    Lfo lfo;
    lfo.shape = 1;
    lfo.phase = (c.raw + 1.0f) * 0.25f;  // triangle's rising half
    lfo.curvePower = 1.0f / std::exp ((2.0f * c.curve - 1.0f) * 1.7f);
    EXPECT_NEAR (lfo.getOutput(), c.expected, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Table, LfoCurve,
                          ::testing::Values (CurveCase { 0.5f, 0.3f, 0.3f },       // middle: unchanged
                                             CurveCase { 0.5f, -0.8f, -0.8f },
                                             CurveCase { 1.0f, 0.0f, 0.955f },     // 2(1 - 0.5^5.47) - 1
                                             CurveCase { 0.0f, 0.0f, -0.955f },    // 2 * 0.5^5.47 - 1
                                             CurveCase { 1.0f, -1.0f, -1.0f },     // ends stay put
                                             CurveCase { 0.0f, 1.0f, 1.0f }));

TEST (Lfo, RateGivesIncrementsAndStopsWithoutAValidRate)
{
    Lfo lfo;
    lfo.setRate (1, 48000.0f, 2.0f);
    EXPECT_FLOAT_EQ (lfo.increment, 2.0f / 48000.0f);
    EXPECT_FLOAT_EQ (lfo.increment2, (float) (2.0 * 1.28396548763 / 48000.0));
    EXPECT_FLOAT_EQ (lfo.walkStep, 0.006f);
    EXPECT_FLOAT_EQ (lfo.outputSmoother.step, 0.01f / 48000.0f);

    lfo.setRate (2, 48000.0f, -1.0f);
    EXPECT_EQ (lfo.increment, 0.0f);
    EXPECT_EQ (lfo.shape, 2);

    lfo.setRate (2, 0.0f, 1.0f);
    EXPECT_EQ (lfo.increment, 0.0f);
    EXPECT_EQ (lfo.outputSmoother.step, 1.0e20f);
}

// The editor looks at LFO outputs; looking must never change the sound.
TEST (Lfo, LookingAtASmoothedShapeLeavesItAlone)
{
    for (int shape : { 5, 7 })
    {
        Lfo lfo;
        lfo.shape = shape;
        lfo.phase = 0.3f;
        lfo.walkValue = 0.7f;
        lfo.outputSmoother.current = 0.25f;
        lfo.outputSmoother.target = -0.5f;

        EXPECT_EQ (lfo.peekOutput(), 0.25f);
        EXPECT_EQ (lfo.outputSmoother.target, -0.5f) << "shape " << shape;

        EXPECT_EQ (lfo.getOutput(), 0.25f);
        EXPECT_NE (lfo.outputSmoother.target, -0.5f) << "the engine's read sets the target";
    }
}

} // namespace
