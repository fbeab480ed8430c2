/*
 * Tests GrungeLadder, a cascade of one-pole stages that setup configures from rate, cutoff, stage
 * count, highpass flag and drive, and that process runs one stereo frame at a time. poleFor gives
 * the pole the tests expect the ladder to use, so closed-form first outputs and linear frequency
 * responses can be checked against it. Every test that feeds the right channel the negated left
 * checks that the two channels share coefficients but keep separate state. Other tests cover the
 * bound at the top of the spectrum, slew limiting under drive, pass-through at order zero, state
 * that survives setup calls, and arguments setup must reject or absorb.
 */
#include "engine/GrungeLadder.h"

#include "FilterTestSupport.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

using namespace filter_test;

namespace
{

// Cutoffs above rate / pi stop at the open limit, pole 0.
double poleFor (double rate, double frequency)
{
    // Example: 48000 Hz rate, 1000 Hz gives omega 6283.19 and p = 89716.8 / 102283.2, about 0.877;
    // omega exceeds 2 x rate only above rate / pi, where the clamp holds p at 0.
    const double omega = 2.0 * pi * frequency;
    return std::max (0.0, (2.0 * rate - omega) / (2.0 * rate + omega));
}

// Feeds one frame of `step` left and `-step` right; the right output must be exactly the negated
// left.
double firstOutput (GrungeLadder& ladder, double step)
{
    double l = step, r = -step;
    ladder.process (l, r);
    EXPECT_EQ (r, -l);
    return l;
}

} // namespace

// Fully open or beyond, the ladder must never lift the top of the spectrum.
TEST (GrungeLadder, HighCutoffsNeverBoostHalfTheRate)
{
    // rate / pi is where the pole first reaches 0, rate / 2 is Nyquist, and 40000 Hz lies beyond
    // Nyquist for every rate listed.
    for (const double rate : { 8000.0, 44100.0, 48000.0, 96000.0 })
        for (const double frequency : { rate / pi, rate / 2.0, 40000.0 })
            for (const bool highpass : { false, true })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz rate, " << frequency << " Hz, "
                                                 << (highpass ? "highpass" : "lowpass"));
                GrungeLadder ladder;
                // Eight stages with no drive, so any lift at the top would be multiplied through
                // the whole cascade.
                ladder.setup (rate, frequency, 8, highpass, 0.0);
                double peak = 0.0;
                for (int i = 0; i < 4000; ++i)
                {
                    // Alternating +-0.5 is a tone at exactly half the rate; a peak above 0.5 plus
                    // rounding means gain there.
                    double l = (i & 1) != 0 ? 0.5 : -0.5, r = l;
                    ladder.process (l, r);
                    peak = std::max (peak, std::fabs (l));
                }
                EXPECT_LE (peak, 0.5 + 1e-12);
            }
}

TEST (GrungeLadder, FirstOutputOfAStepFromRest)
{
    // One stage from rest fed a step of height a, with p the pole and
    // D = (15 or 80) x drive^4: d = |p a|, so the lowpass gives
    // (1 - p) a / (D |p a| + 1) and the highpass p^2 a / (D |p a| + 1).
    // With a = 1 and p > 0: (1 - p) / (80 p + 1) and p^2 / (15 p + 1) at full
    // drive, 1 - p and p^2 without drive.
    const struct
    {
        double rate, frequency;
    } designs[] = { { 48000.0, 1000.0 }, { 44100.0, 100.0 }, { 96000.0, 20000.0 }, { 8000.0, 3000.0 } };

    for (const auto& d : designs)
        for (const double drive : { 0.0, 0.5, 1.0 })
            for (const double step : { 1.0, 0.25, -20.0 })
            {
                SCOPED_TRACE (testing::Message() << d.rate << " Hz rate, " << d.frequency << " Hz, drive " << drive
                                                 << ", step " << step);
                const double p = poleFor (d.rate, d.frequency);
                const double drive4 = drive * drive * drive * drive;

                GrungeLadder lowpass;
                lowpass.setup (d.rate, d.frequency, 1, false, drive);
                // The tolerance scales with the step because the -20 step gives outputs twenty
                // times larger than the unit step.
                const double expectedLow = (1.0 - p) * step / (80.0 * drive4 * std::fabs (p * step) + 1.0);
                EXPECT_NEAR (firstOutput (lowpass, step), expectedLow, 1e-14 * std::fabs (step));

                GrungeLadder highpass;
                highpass.setup (d.rate, d.frequency, 1, true, drive);
                const double expectedHigh = p * p * step / (15.0 * drive4 * std::fabs (p * step) + 1.0);
                EXPECT_NEAR (firstOutput (highpass, step), expectedHigh, 1e-14 * std::fabs (step));
            }

    // The design's own cases, spelled out.
    const double p = poleFor (48000.0, 1000.0);
    // With p about 0.877: a gives 0.123 / 71.2, b 0.123, c 0.769 / 14.2 and e 0.769.
    GrungeLadder a, b, c, e;
    a.setup (48000.0, 1000.0, 1, false, 1.0);
    b.setup (48000.0, 1000.0, 1, false, 0.0);
    c.setup (48000.0, 1000.0, 1, true, 1.0);
    e.setup (48000.0, 1000.0, 1, true, 0.0);
    EXPECT_NEAR (firstOutput (a, 1.0), (1.0 - p) / (80.0 * p + 1.0), 1e-15);
    EXPECT_NEAR (firstOutput (b, 1.0), 1.0 - p, 1e-15);
    EXPECT_NEAR (firstOutput (c, 1.0), p * p / (15.0 * p + 1.0), 1e-15);
    EXPECT_NEAR (firstOutput (e, 1.0), p * p, 1e-15);
}

TEST (GrungeLadder, WithoutDriveStagesAreLinearOnePoles)
{
    // Lowpass stage: (1 - p) / (1 - p z^-1). Highpass stage: p times the
    // input minus that lowpass. n stages multiply.
    const double rate = 48000.0, cutoff = 2000.0;
    const double p = poleFor (rate, cutoff);
    for (const std::uint32_t stages : { 1u, 2u, 4u, 8u })
        for (const bool highpass : { false, true })
            for (const double f : { 200.0, 2000.0, 15000.0 })
            {
                // z^-1 evaluated on the unit circle at the test frequency.
                const auto z1 = std::polar (1.0, -2.0 * pi * f / rate);
                const auto low = (1.0 - p) / (1.0 - p * z1);
                // n identical stages multiply, so the cascade's gain is this magnitude to the
                // power of the stage count.
                const double stage = std::abs (highpass ? p * (1.0 - low) : low);
                GrungeLadder ladder;
                ladder.setup (rate, cutoff, stages, highpass, 0.0);
                // 4000 settling frames let the transient decay before measureGain fits the
                // steady-state amplitude.
                EXPECT_NEAR (measureGain (ladder, rate, f, 4000) / std::pow (stage, stages), 1.0, 1e-9)
                    << stages << " stages, hp " << highpass << ", " << f << " Hz";
            }
}

TEST (GrungeLadder, DriveSlowsTheLowpassOnFastMoves)
{
    // Slew limiting: a drive makes a big square wave come out relatively
    // smaller than a small one; without drive the ladder is linear.
    for (const double drive : { 0.0, 1.0 })
    {
        double ratio[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            const double amplitude = i == 0 ? 0.01 : 10.0;
            GrungeLadder ladder;
            ladder.setup (48000.0, 5000.0, 4, false, drive);
            double peak = 0.0;
            for (int n = 0; n < 4800; ++n)
            {
                // A square wave of 24 frames high and 24 low, 1000 Hz at 48000 Hz.
                double l = (n / 24) % 2 == 0 ? amplitude : -amplitude, r = l;
                ladder.process (l, r);
                // Only the second half counts, after the start-up transient.
                if (n > 2400)
                    peak = std::max (peak, std::fabs (l));
            }
            ratio[i] = peak / amplitude;
        }
        // Without drive, scaling the input by 1000 must leave the relative peak unchanged.
        if (drive == 0.0)
            EXPECT_NEAR (ratio[1], ratio[0], 1e-12);
        else
            EXPECT_LT (ratio[1], 0.5 * ratio[0]);
    }
}

TEST (GrungeLadder, OrderZeroPassesAndIdleStagesKeepTheirState)
{
    // A default-constructed ladder has no stages and must pass every sample through bit for bit.
    const auto input = noise (2000, 21);
    GrungeLadder ladder;
    for (double x : input)
    {
        double l = x, r = x;
        ladder.process (l, r);
        ASSERT_TRUE (sameBits (l, x) && sameBits (r, x));
    }

    ladder.setup (44100.0, 800.0, 8, false, 0.3);
    for (double x : input)
    {
        double l = x, r = -x;
        ladder.process (l, r);
    }
    // Snapshot of all stages after an eight-stage run.
    const auto kept = ladder.state;

    // A two-stage highpass run only touches stages 0 and 1, so stages 2 and up must keep the
    // snapshot.
    ladder.setup (44100.0, 900.0, 2, true, 0.7);
    for (double x : input)
    {
        double l = x, r = -x;
        ladder.process (l, r);
    }
    // Order zero passes audio through unchanged even though the stages hold state.
    ladder.setup (44100.0, 800.0, 0, false, 0.3);
    for (double x : input)
    {
        double l = x, r = -x;
        ladder.process (l, r);
        ASSERT_TRUE (sameBits (l, x) && sameBits (r, -x));
    }
    // Re-enabling eight stages must not clear them: stages 2 and up still hold the nonzero
    // snapshot values.
    ladder.setup (44100.0, 800.0, 8, false, 0.3);
    for (std::size_t i = 2; i < GrungeLadder::maxStages; ++i)
    {
        EXPECT_EQ (ladder.state[i], kept[i]) << i;
        EXPECT_NE (kept[i].left, 0.0);
    }
    // Stage 0 was changed by the two-stage run, so the kept stages are not equal merely because
    // nothing ran.
    EXPECT_NE (ladder.state[0].left, kept[0].left);
}

TEST (GrungeLadder, OddSetupsNeverPoisonTheState)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto input = noise (3000, 22);

    // Unusable arguments leave the ladder as it was.
    const struct
    {
        double rate, frequency, drive;
    } ignored[] = { { 0.0, 1000.0, 0.5 },     { -44100.0, 1000.0, 0.5 }, { nan, 1000.0, 0.5 }, { inf, 1000.0, 0.5 },
                    { 44100.0, 0.0, 0.5 },    { 44100.0, -1000.0, 0.5 }, { 44100.0, nan, 0.5 }, { 44100.0, inf, 0.5 },
                    { 44100.0, 1e308, 0.5 }, { 44100.0, 1000.0, nan },  { 44100.0, 1000.0, inf } };
    // The rejected setup at frame 1000 also asks for 8 stages and highpass, yet output must stay
    // bit-identical to a twin that never saw the call, so the whole call is dropped.
    for (const auto& b : ignored)
    {
        SCOPED_TRACE (testing::Message() << b.rate << " " << b.frequency << " " << b.drive);
        GrungeLadder ladder, twin;
        ladder.setup (44100.0, 500.0, 4, false, 0.5);
        twin.setup (44100.0, 500.0, 4, false, 0.5);
        for (std::size_t n = 0; n < input.size(); ++n)
        {
            if (n == 1000)
                ladder.setup (b.rate, b.frequency, 8, true, b.drive);
            double l = input[n], r = input[n], tl = input[n], tr = input[n];
            ladder.process (l, r);
            twin.process (tl, tr);
            ASSERT_TRUE (sameBits (l, tl) && sameBits (r, tr)) << "frame " << n;
        }
    }

    // Extreme but usable arguments: finite, bounded output, also on silence
    // (a drive that overflowed would make inf x 0).
    for (const bool highpass : { false, true })
        for (const auto& [rate, frequency, drive] :
             { std::tuple { 8000.0, 40000.0, 1.0 }, std::tuple { 8000.0, 1e300, 1.0 }, std::tuple { 44100.0, 1e-300, 1.0 },
               std::tuple { 44100.0, 1000.0, 1e100 }, std::tuple { 44100.0, 1000.0, -2.0 }, std::tuple { 1e300, 5.0, 1.0 } })
        {
            SCOPED_TRACE (testing::Message() << highpass << " " << rate << " " << frequency << " " << drive);
            GrungeLadder ladder;
            ladder.setup (rate, frequency, 8, highpass, drive);
            EXPECT_TRUE (std::isfinite (ladder.pole) && std::isfinite (ladder.drive));
            for (std::size_t n = 0; n < input.size(); ++n)
            {
                // After 2000 frames of noise the input turns to silence, which would expose an
                // infinite drive as inf x 0.
                const double x = n < 2000 ? input[n] : 0.0;
                double l = x, r = x;
                ladder.process (l, r);
                // Input reaches 20 at most, so 1e4 bounds any runaway growth.
                ASSERT_TRUE (std::isfinite (l) && std::fabs (l) < 1e4) << "frame " << n << ": " << l;
            }
        }
}
