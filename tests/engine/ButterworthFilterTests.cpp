/*
 * Checks ButterworthFilter against closed-form bilinear-transform Butterworth magnitudes and
 * against a direct-form II reference cascade built in this file. The helpers in the anonymous
 * namespace supply the expected dB, the half-power frequency, a settling length that the gain
 * measurements wait out, and a glide that mimics a start-up cutoff sweep. The tests then cover
 * several areas: repeated or partial setup calls must reach the same design as a fresh setup, and
 * setupTwo must match two separate setups. Order changes must keep or clear section state, cutoffs
 * must clamp at 0.498 of the rate, and unusable setups must be ignored. Output must stay bounded
 * while the cutoff moves fast.
 */
#include "engine/ButterworthFilter.h"

#include "FilterTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace filter_test;

namespace
{

// Magnitude in dB of an ideal bilinear-transform Butterworth whose analog
// corner maps to tan(pi fc / sr); the first-order section is designed from the
// unwarped corner, so its corner constant is pi fc / sr.
double idealDb (std::uint32_t order, bool highpass, double sampleRate, double cutoff, double f)
{
    // The first-order corner is unwarped. At 48000 Hz and 12000 Hz, the sections get tan(pi/4) =
    // 1, but the first-order section gets pi/4 ≈ 0.785.
    const double corner = order == 1 ? pi * cutoff / sampleRate
                                     : std::tan (pi * std::min (0.498 * sampleRate, cutoff) / sampleRate);
    // For orders of 2 and above, ratio is exactly 1 at f = cutoff, so the result is -10 log10 2 ≈
    // -3.0103 dB there.
    double ratio = std::tan (pi * f / sampleRate) / corner;
    if (highpass)
        ratio = 1.0 / ratio;
    // The power response is 1 / (1 + ratio^(2n)), and flipping the ratio turns the lowpass into
    // the matching highpass.
    return -10.0 * std::log10 (1.0 + std::pow (ratio, 2.0 * order));
}

// Frequency where the filter is 3.01 dB down.
double halfPowerFrequency (std::uint32_t order, double sampleRate, double cutoff)
{
    // Solves tan(pi f / sr) = pi fc / sr for the first-order corner. At 8000 Hz and 2000 Hz this
    // gives 8000 / pi × atan(0.785) ≈ 1696 Hz, below the requested cutoff.
    return order == 1 ? sampleRate / pi * std::atan (pi * cutoff / sampleRate) : cutoff;
}

// Frames until the slowest pole pair has decayed by e^-40.
long settleFrames (std::uint32_t order, double sampleRate, double cutoff)
{
    // sin(pi / 2n) is the damping of the least damped pole pair, which is the slowest to decay. A
    // single real pole decays at the full rate.
    const double slowest = order == 1 ? 1.0 : std::sin (pi / (2.0 * order));
    // Order 8 at 100 Hz and 48000 Hz gives 2 pi × 100 / 48000 × sin(pi/16) ≈ 0.00255 per frame, so
    // about 15,660 frames plus the margin.
    const double perFrame = 2.0 * pi * std::min (cutoff, 0.45 * sampleRate) / sampleRate * slowest;
    // The fixed 64 frames add headroom on top of the e^-40 estimate. This matters mainly for high
    // cutoffs, where the estimate is short.
    return static_cast<long> (40.0 / perFrame) + 64;
}

// Pairs a rate with a cutoff. The list spans a quarter of the rate down to about 0.2% of it, and
// rates from 8 kHz to 384 kHz.
struct ResponseCase
{
    double sampleRate;
    double cutoff;
};

const ResponseCase responseCases[] = {
    { 8000.0, 2000.0 }, { 44100.0, 1000.0 }, { 48000.0, 100.0 }, { 48000.0, 12000.0 }, { 96000.0, 30000.0 },
    { 384000.0, 5000.0 },
};

// Order 1 exercises the lone first-order section, and 2, 4 and 8 exercise one, two and four
// second-order sections.
const std::uint32_t orders[] = { 1, 2, 4, 8 };

// The same Butterworth sections in direct form II, as a reference: the same
// transfer function, but internal values that grow like 1 / k^2 at low
// cutoffs.
struct DirectFormReference
{
    // Holds order / 2 sections, so an odd order's first-order part is left out. The tests only
    // pair it with orders 2, 4 and 8.
    int sections = 0;
    bool highpass = false;
    // Eight slots cover orders up to 16.
    double gain[8] {}, feedback1[8] {}, feedback2[8] {}, z1[8] {}, z2[8] {};

    void setup (double sampleRate, double frequency, int order, bool isHighpass)
    {
        highpass = isHighpass;
        const int previous = sections;
        sections = order / 2;
        // Sections dropped by a lower order are zeroed, so they start from rest if a later setup
        // brings them back.
        for (int j = sections; j < previous; ++j)
            z1[j] = z2[j] = 0.0;
        // Uses the same float-rounded 0.498 limit that the clamp test uses, so cutoffs above it
        // design the same sections in both forms.
        const double k = std::tan (pi * std::min ((double) 0.498f * sampleRate, frequency) / sampleRate);
        for (int i = 0; i < sections; ++i)
        {
            // The damping of section i for order n = 2 × sections is sin(pi (2i+1) / 2n). With
            // four sections, section 0 gets sin(pi/16) ≈ 0.195.
            const double s = std::sin (pi * (2 * i + 1) / (4.0 * sections));
            // h is the bilinear-transform denominator constant k² + 2ks + 1. It normalises every
            // coefficient so that the leading feedback term is 1.
            const double h = 2.0 * k * s + k * k + 1.0;
            // The lowpass numerator is k²(1 + z^-1)², and the highpass numerator is (1 - z^-1)².
            // The ±2 middle tap is applied in process.
            gain[i] = (highpass ? 1.0 : k * k) / h;
            // At the DC fixed point, w = x × h / (4k²). At 5 Hz and 44100 Hz, k ≈ 3.56e-4, so w is
            // about 2e6 times the input, which is the growth the struct comment mentions.
            feedback1[i] = 2.0 * (1.0 - k * k) / h;
            feedback2[i] = -(k * k - 2.0 * k * s + 1.0) / h;
        }
    }

    double process (double x)
    {
        for (int i = 0; i < sections; ++i)
        {
            // w is the state that feeds both the next frame and the output. Its size is what grows
            // at low cutoffs.
            const double w = x + feedback1[i] * z1[i] + feedback2[i] * z2[i];
            // Applies the numerator taps 1, ±2, 1 to w and its two delays, then the section gain.
            // Each section's output feeds the next.
            x = (w + (highpass ? -2.0 : 2.0) * z1[i] + z2[i]) * gain[i];
            z2[i] = z1[i];
            z1[i] = w;
        }
        return x;
    }
};

// A cutoff that glides from 5 Hz toward `target` as the engine's start-up
// glide does (time constant `seconds`), then stands still.
double glideAt (long n, double sampleRate, double target, double seconds)
{
    // Glides exponentially in log frequency from 5 Hz. After one time constant toward 5000 Hz it
    // stands at 5 × 1000^0.632 ≈ 394 Hz.
    return 5.0 * std::pow (target / 5.0, 1.0 - std::exp (-(double) n / (sampleRate * seconds)));
}

} // namespace

// Every probe must match the ideal bilinear magnitude within 0.001 dB, across rates, orders, both
// types and five probe points.
TEST (ButterworthFilter, ResponseIsButterworthWithHalfPowerAtTheCutoff)
{
    for (const auto& rc : responseCases)
        for (const auto order : orders)
            for (const bool highpass : { false, true })
            {
                SCOPED_TRACE (testing::Message() << (highpass ? "highpass" : "lowpass") << " order " << order << " at "
                                                 << rc.cutoff << " Hz, rate " << rc.sampleRate);
                const double halfPower = halfPowerFrequency (order, rc.sampleRate, rc.cutoff);
                // The half-power probe is the very same double that the later equality test
                // compares against. For orders of 2 and above it equals the cutoff itself.
                const double probes[] = { rc.cutoff / 8.0, rc.cutoff / 2.0, halfPower, rc.cutoff * 2.0, rc.cutoff * 8.0 };

                for (const double f : probes)
                {
                    // Skips probes at or above 0.45 of the rate. For example, 24000 Hz at 48000 Hz
                    // is skipped, as is 60000 Hz at 96000 Hz.
                    if (f >= 0.45 * rc.sampleRate)
                        continue;
                    // A new filter for each probe means no state from an earlier frequency leaks
                    // into the measurement.
                    ButterworthFilter filter;
                    filter.setup (rc.sampleRate, rc.cutoff, order, highpass);
                    const double db = toDb (measureGain (filter, rc.sampleRate, f, settleFrames (order, rc.sampleRate, rc.cutoff)));
                    EXPECT_NEAR (db, idealDb (order, highpass, rc.sampleRate, rc.cutoff, f), 1e-3) << "at " << f << " Hz";
                    if (f == halfPower)
                        EXPECT_NEAR (db, -3.0103, 1e-3);
                }
            }
}

TEST (ButterworthFilter, PassBandIsUnityAndNeverPeaks)
{
    // Lowpass at DC and highpass at half the rate are exactly unity; nowhere
    // does the response rise above 0 dB (a wrong section Q would peak).
    for (const auto order : orders)
        for (const bool highpass : { false, true })
        {
            SCOPED_TRACE (testing::Message() << (highpass ? "highpass" : "lowpass") << " order " << order);
            ButterworthFilter filter;
            filter.setup (48000.0, 3000.0, order, highpass);
            double out = 0.0;
            for (int n = 0; n < 20000; ++n)
            {
                // The lowpass is fed DC and the highpass is fed ±1 at half the rate. These are the
                // two points where the ideal gain is exactly 1.
                const double x = highpass ? (n % 2 == 0 ? 1.0 : -1.0) : 1.0;
                double left = x, right = x;
                filter.process (left, right);
                // Multiplying by x undoes the input's sign, so out holds the last frame's gain
                // rather than a signed sample.
                out = left * x;
            }
            EXPECT_NEAR (out, 1.0, 1e-12);

            // Steps by a factor of 1.25 from 50 Hz up to 0.45 of the rate. Each point uses a fresh
            // filter, and its gain may not exceed 1 by more than 1e-9.
            for (double f = 50.0; f < 0.45 * 48000.0; f *= 1.25)
            {
                ButterworthFilter sweep;
                sweep.setup (48000.0, 3000.0, order, highpass);
                EXPECT_LE (measureGain (sweep, 48000.0, f, settleFrames (order, 48000.0, 3000.0)), 1.0 + 1e-9) << f;
            }
        }
}

TEST (ButterworthFilter, AsymptoticSlopeIsSixDbPerOctavePerOrder)
{
    // Far from the corner and far from half the rate (where the bilinear
    // transform's zeros steepen the lowpass) the slope is 20 log10 2 per order.
    for (const double sampleRate : { 44100.0, 96000.0 })
        for (const auto order : orders)
            for (const bool highpass : { false, true })
            {
                SCOPED_TRACE (testing::Message() << (highpass ? "highpass" : "lowpass") << " order " << order
                                                 << " rate " << sampleRate);
                // For the lowpass, 44100 / 2000 ≈ 22 Hz puts the probes at about 353 Hz and 706
                // Hz, far below half the rate. For the highpass, 2205 Hz puts them at about 138 Hz
                // and 69 Hz.
                const double cutoff = highpass ? sampleRate / 20.0 : sampleRate / 2000.0;
                const double near = highpass ? cutoff / 16.0 : cutoff * 16.0;
                const double far = highpass ? cutoff / 32.0 : cutoff * 32.0;
                const long settle = settleFrames (order, sampleRate, cutoff);

                ButterworthFilter a, b;
                a.setup (sampleRate, cutoff, order, highpass);
                b.setup (sampleRate, cutoff, order, highpass);
                // The two probes are an octave apart, so the dB difference is the slope per
                // octave.
                const double slope = toDb (measureGain (a, sampleRate, near, settle)) - toDb (measureGain (b, sampleRate, far, settle));
                // 6.0206 is 20 log10 2. The tolerance grows with order, to 0.175 dB at order 8.
                EXPECT_NEAR (slope, 6.0206 * order, 0.02 * order + 0.015);
            }
}

// Changes one thing at a time, repeats a step unchanged, drops to order 0, and uses cutoffs above
// 0.498 × 96000 = 47808 Hz. After each step the reused filter must equal a fresh one.
TEST (ButterworthFilter, ASetupSequenceGivesTheSameDesignAsAFreshSetup)
{
    // Repeated and partial changes (rate, frequency, order, type alone) must
    // never leave a stale design behind.
    const struct
    {
        double rate, frequency;
        std::uint32_t order;
        bool highpass;
    } steps[] = { { 48000.0, 1000.0, 8, false }, { 48000.0, 1000.0, 8, false }, { 48000.0, 1000.0, 8, true },
                  { 44100.0, 1000.0, 8, true },  { 44100.0, 1500.0, 8, true },  { 44100.0, 1500.0, 2, true },
                  { 44100.0, 1500.0, 1, true },  { 44100.0, 1500.0, 1, false }, { 96000.0, 50000.0, 4, false },
                  { 96000.0, 60000.0, 4, false }, { 96000.0, 60000.0, 0, false }, { 8000.0, 100.0, 8, false } };
    ButterworthFilter reused;
    for (const auto& s : steps)
    {
        SCOPED_TRACE (testing::Message() << s.rate << " " << s.frequency << " " << s.order << " " << s.highpass);
        ButterworthFilter fresh;
        reused.setup (s.rate, s.frequency, s.order, s.highpass);
        fresh.setup (s.rate, s.frequency, s.order, s.highpass);
        EXPECT_EQ (reused.isHighpass, fresh.isHighpass);
        EXPECT_EQ (reused.sections, fresh.sections);
        EXPECT_EQ (reused.hasFirstOrder, fresh.hasFirstOrder);
        // Compared bit for bit, so even a difference of rounding left by an earlier setup would
        // fail.
        EXPECT_TRUE (sameBits (reused.k, fresh.k));
        EXPECT_TRUE (reused.damping == fresh.damping && reused.normaliser == fresh.normaliser);
        // The first-order coefficients are checked only when the step's order is odd.
        if (s.order % 2 == 1)
            EXPECT_TRUE (sameBits (reused.firstGain, fresh.firstGain) && sameBits (reused.firstPole, fresh.firstPole));
    }
}

// A sweep designs two filters together from the sines and cosines of their
// angles; each must get the design it would get alone, within rounding.
TEST (ButterworthFilter, ASweepOfTwoDesignsWhatEachWouldAlone)
{
    // Uses a relative tolerance of 1e-12, which becomes absolute for values below 1 in magnitude.
    const auto close = [] (double a, double b) { return std::abs (a - b) <= 1.0e-12 * std::max (1.0, std::abs (b)); };
    for (const double rate : { 44100.0, 48000.0, 192000.0 })
        for (const auto& [hpOrder, lpOrder] : { std::pair { 8u, 8u }, std::pair { 2u, 8u }, std::pair { 1u, 4u }, std::pair { 0u, 2u } })
        {
            ButterworthFilter hp, lp;
            hp.setup (rate, 100.0, hpOrder, true);
            lp.setup (rate, 1000.0, lpOrder, false);
            // The sweep crosses the 0.498 limit at 44100 Hz and 48000 Hz, so clamped designs are
            // compared as well.
            for (double f = 5.0; f < 40000.0; f *= 1.37)
            {
                SCOPED_TRACE (testing::Message() << rate << " " << hpOrder << "/" << lpOrder << " " << f);
                // g tracks f at a different ratio, so the two cutoffs differ at each step and
                // their relation shifts along the sweep.
                const double g = 0.73 * f + 11.0;
                ButterworthFilter::setupTwo (hp, rate, f, hpOrder, true, lp, rate, g, lpOrder, false);
                ButterworthFilter hpAlone, lpAlone;
                hpAlone.setup (rate, f, hpOrder, true);
                lpAlone.setup (rate, g, lpOrder, false);
                for (const auto& [swept, alone] : { std::pair { &hp, &hpAlone }, std::pair { &lp, &lpAlone } })
                {
                    ASSERT_EQ (swept->sections, alone->sections);
                    ASSERT_TRUE (close (swept->k, alone->k));
                    for (std::uint32_t i = 0; i < alone->sections; ++i)
                        ASSERT_TRUE (close (swept->damping[i].left, alone->damping[i].left)
                                     && close (swept->stateGain[i].left, alone->stateGain[i].left)
                                     && close (swept->crossGain[i].left, alone->crossGain[i].left)
                                     && close (swept->normaliser[i].left, alone->normaliser[i].left)
                                     && close (swept->lowGain[i].right, alone->lowGain[i].right))
                            << "section " << i;
                    // The first-order terms must match exactly, not just within rounding.
                    ASSERT_TRUE (sameBits (swept->firstGain, alone->firstGain) && sameBits (swept->firstPole, alone->firstPole));
                }
            }
        }
}

TEST (ButterworthFilter, OrderZeroPassesTheFrameUnchanged)
{
    const auto input = noise (4000, 1);
    for (const bool highpass : { false, true })
        for (const bool usedBefore : { false, true })
        {
            ButterworthFilter filter;
            // Leaves state from order 8 and then from order 1, so order 0 has to bypass every kind
            // of state that could be left over.
            if (usedBefore)
            {
                // Leave state in every section and in the first-order section.
                filter.setup (48000.0, 500.0, 8, highpass);
                for (double x : input)
                {
                    double l = x, r = x;
                    filter.process (l, r);
                }
                filter.setup (48000.0, 500.0, 1, highpass);
                for (double x : input)
                {
                    double l = x, r = x;
                    filter.process (l, r);
                }
            }
            filter.setup (48000.0, 500.0, 0, highpass);
            // Uses consecutive input samples as left and right, so the two lanes carry different
            // values and must each come out bit-identical.
            for (std::size_t n = 0; n + 1 < input.size(); n += 2)
            {
                double l = input[n], r = input[n + 1];
                filter.process (l, r);
                ASSERT_TRUE (sameBits (l, input[n]) && sameBits (r, input[n + 1])) << "frame " << n;
            }
        }
}

TEST (ButterworthFilter, DroppedSectionsRestartFromSilenceAndKeptOnesKeepState)
{
    const double rate = 48000.0;
    const auto loud = noise (3000, 2);
    const auto tail = noise (3000, 3);

    ButterworthFilter filter;
    filter.setup (rate, 1000.0, 8, false);
    for (double x : loud)
    {
        // The right lane gets the negated input, so the two lanes' states differ and both must be
        // checked.
        double l = x, r = -x;
        filter.process (l, r);
    }
    // Order 8 uses four sections, and each must hold state before the order drops.
    for (std::size_t j = 0; j < 4; ++j)
        ASSERT_NE (filter.s1[j].left, 0.0);

    const double kept[] = { filter.s1[0].left, filter.s2[0].left, filter.s1[0].right, filter.s2[0].right };
    // Order 2 keeps only section 0. Its state must survive exactly, while sections 1 and above
    // lose both state and coefficients.
    filter.setup (rate, 1000.0, 2, false);
    EXPECT_EQ (filter.s1[0].left, kept[0]);
    EXPECT_EQ (filter.s2[0].left, kept[1]);
    EXPECT_EQ (filter.s1[0].right, kept[2]);
    EXPECT_EQ (filter.s2[0].right, kept[3]);
    for (std::size_t j = 1; j < ButterworthFilter::maxSections; ++j)
    {
        SCOPED_TRACE (j);
        for (const auto* lanes : { &filter.s1, &filter.s2, &filter.damping, &filter.normaliser })
        {
            EXPECT_EQ ((*lanes)[j].left, 0.0);
            EXPECT_EQ ((*lanes)[j].right, 0.0);
        }
    }

    // Let the one section in use ring out, then go back to order 8: the
    // sections that come back must start from rest, so the filter now matches a
    // fresh one (up to the denormal dust left in section 0).
    for (int n = 0; n < 48000; ++n)
    {
        double l = 0.0, r = 0.0;
        filter.process (l, r);
    }
    filter.setup (rate, 1000.0, 8, false);
    ButterworthFilter fresh;
    fresh.setup (rate, 1000.0, 8, false);
    for (double x : tail)
    {
        double l = x, r = -x, fl = x, fr = -x;
        filter.process (l, r);
        fresh.process (fl, fr);
        // The tolerance of 1e-280 allows only for that denormal remainder in section 0.
        ASSERT_NEAR (l, fl, 1e-280);
        ASSERT_NEAR (r, fr, 1e-280);
    }
}

// The first-order memories must stay unchanged by setup, whatever order or frequency comes next.
// This includes order 0 and a change from 200 Hz to 300 Hz.
TEST (ButterworthFilter, FirstOrderStateIsNeverCleared)
{
    ButterworthFilter filter;
    filter.setup (44100.0, 200.0, 1, true);
    for (double x : noise (500, 4))
    {
        double l = x, r = x;
        filter.process (l, r);
    }
    const double out = filter.firstOut.left, in = filter.firstIn.left;
    ASSERT_NE (out, 0.0);
    for (const std::uint32_t order : { 0u, 2u, 8u, 1u })
    {
        filter.setup (44100.0, 300.0, order, true);
        EXPECT_EQ (filter.firstOut.left, out) << order;
        EXPECT_EQ (filter.firstIn.left, in) << order;
    }
}

TEST (ButterworthFilter, CutoffsAboveTheLimitBehaveAsAtTheLimit)
{
    const auto input = noise (2000, 5);
    for (const double rate : { 8000.0, 44100.0, 48000.0, 384000.0 })
        for (const std::uint32_t order : { 2u, 4u, 8u })
            for (const bool highpass : { false, true })
                for (const double f : { 0.499 * rate, 0.5 * rate, 0.75 * rate, rate, 40000.0, 1e9 })
                {
                    // Skips frequencies at or below the limit. For example, 40000 Hz at 384000 Hz
                    // is skipped, while 40000 Hz at 44100 Hz (limit ≈ 21962 Hz) is kept.
                    if (f <= 0.498 * rate)
                        continue;
                    SCOPED_TRACE (testing::Message() << "order " << order << " hp " << highpass << " rate " << rate << " f " << f);
                    ButterworthFilter above, limit;
                    above.setup (rate, f, order, highpass);
                    // The limit is written as 0.498f times the rate. Bit-identical output then
                    // shows that any higher request designs exactly this filter.
                    limit.setup (rate, 0.498f * rate, order, highpass);
                    for (double x : input)
                    {
                        double l = x, r = -x, ll = x, lr = -x;
                        above.process (l, r);
                        limit.process (ll, lr);
                        ASSERT_TRUE (sameBits (l, ll) && sameBits (r, lr));
                        ASSERT_TRUE (std::isfinite (l));
                    }
                }
}

// Order 1 is tested separately because its section is designed from the requested frequency, which
// the clamp test's sections never see.
TEST (ButterworthFilter, FirstOrderAboveHalfTheRateStaysFiniteAndBounded)
{
    // The first-order section uses the requested frequency; above rate / pi
    // its pole is negative but stays inside the unit circle.
    const auto input = noise (20000, 6);
    for (const double rate : { 8000.0, 44100.0 })
        for (const bool highpass : { false, true })
            for (const double f : { 0.5 * rate, 0.9 * rate, 40000.0, 1e12 })
            {
                ButterworthFilter filter;
                filter.setup (rate, f, 1, highpass);
                EXPECT_TRUE (std::isfinite (filter.firstGain) && std::isfinite (filter.firstPole));
                // A pole magnitude up to 1 + 1e-15 is accepted, which allows for rounding at the
                // unit circle.
                EXPECT_LT (std::fabs (filter.firstPole), 1.0 + 1e-15);
                double peak = 0.0;
                for (double x : input)
                {
                    double l = x, r = x;
                    filter.process (l, r);
                    peak = std::max (peak, std::fabs (l));
                }
                EXPECT_LT (peak, 200.0) << rate << " " << f << " " << highpass;
            }
}

TEST (ButterworthFilter, DriverExtremesStayFiniteOnFullScaleNoise)
{
    // The lowest cutoff at the highest rate has the slowest poles and the
    // largest intermediate values; the highest cutoffs at the lowest rate sit
    // at the section limit and put the first-order pole near -1.
    const auto input = noise (40000, 9);
    // A rate of 8000 Hz with 40000 Hz puts the sections at the limit. A rate of 384000 Hz with 4.5
    // Hz gives the slowest poles of the set.
    for (const double rate : { 8000.0, 44100.0, 384000.0 })
        for (const double f : { 4.5, 5.0, 40000.0 })
            for (const std::uint32_t order : { 1u, 2u, 4u, 8u })
                for (const bool highpass : { false, true })
                {
                    ButterworthFilter filter;
                    filter.setup (rate, f, order, highpass);
                    double largest = 0.0;
                    for (double x : input)
                    {
                        double l = x, r = -x;
                        filter.process (l, r);
                        largest = std::max (largest, std::fabs (l));
                    }
                    EXPECT_TRUE (std::isfinite (largest) && largest < 200.0)
                        << "rate " << rate << " f " << f << " order " << order << " hp " << highpass << ": " << largest;
                }
}

TEST (ButterworthFilter, UnusableSetupsAreIgnoredAndNeverPoisonTheState)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto input = noise (3000, 7);
    const struct
    {
        double rate, frequency;
    } bad[] = { { 0.0, 1000.0 },  { -48000.0, 1000.0 }, { nan, 1000.0 },     { inf, 1000.0 },
                { 1e308, 1000.0 }, { 48000.0, 0.0 },     { 48000.0, -1000.0 }, { 48000.0, nan },
                { 48000.0, inf },  { 48000.0, -inf },    { 48000.0, 1e308 } };

    for (const std::uint32_t order : { 1u, 2u, 8u })
        for (const auto& b : bad)
        {
            SCOPED_TRACE (testing::Message() << "order " << order << " rate " << b.rate << " f " << b.frequency);
            ButterworthFilter guarded, twin;
            // Both filters start alike. Halfway through, guarded gets a bad setup with a different
            // order and type, and every frame must still match the twin bit for bit, so nothing of
            // that call may take effect.
            guarded.setup (48000.0, 700.0, order, true);
            twin.setup (48000.0, 700.0, order, true);
            for (std::size_t n = 0; n < input.size(); ++n)
            {
                if (n == input.size() / 2)
                    guarded.setup (b.rate, b.frequency, order == 8 ? 2 : 8, false);
                double l = input[n], r = input[n], tl = input[n], tr = input[n];
                guarded.process (l, r);
                twin.process (tl, tr);
                ASSERT_TRUE (sameBits (l, tl) && sameBits (r, tr)) << "frame " << n;
            }
        }
}

// Orders above capacity must reproduce order 16 for even requests and order 17 for odd ones. The
// largest unsigned value counts as odd, giving eight sections plus the first-order section.
TEST (ButterworthFilter, OrdersBeyondCapacityUseEightSections)
{
    const auto input = noise (1000, 8);
    for (const auto& [huge, same] : { std::pair { 40u, 16u }, std::pair { 41u, 17u }, std::pair { 0xffffffffu, 17u } })
    {
        ButterworthFilter a, b;
        a.setup (48000.0, 2000.0, huge, false);
        b.setup (48000.0, 2000.0, same, false);
        EXPECT_EQ (a.sections, 8u);
        for (double x : input)
        {
            double l = x, r = x, bl = x, br = x;
            a.process (l, r);
            b.process (bl, br);
            ASSERT_TRUE (sameBits (l, bl));
        }
    }
}

TEST (ButterworthFilter, MatchesTheDirectFormOnceTheCutoffStandsStill)
{
    // Same trajectory of designs into both forms: a 20 ms start-up glide, then
    // a still cutoff. Once the glide's transient has died away both compute
    // the same transfer function, so they agree to rounding.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const std::uint32_t order : { 2u, 4u, 8u })
            for (const bool highpass : { false, true })
                for (const double cutoff : { 20.0, 300.0, 5000.0, 40000.0 })
                {
                    SCOPED_TRACE (testing::Message() << (highpass ? "highpass" : "lowpass") << " order " << order
                                                     << " at " << cutoff << " Hz, rate " << rate);
                    ButterworthFilter filter;
                    DirectFormReference reference;
                    // 0.2 s is ten time constants of the 20 ms glide. At 44100 Hz that is 8820
                    // frames of re-designs.
                    const long glide = (long) (0.2 * rate);
                    // Comparison starts half a settling time after the glide ends, when both forms
                    // are processing the same still design.
                    const long settle = glide + settleFrames (order, rate, cutoff) / 2;
                    const auto input = noise ((std::size_t) (settle + 4000), 11, -0.5, 0.5);
                    double largest = 0.0;
                    for (long n = 0; n < (long) input.size(); ++n)
                    {
                        if (n <= glide)
                        {
                            const double f = glideAt (n, rate, cutoff, 0.02);
                            // Both forms are re-designed every frame of the glide, so they follow
                            // the same sequence of coefficients.
                            filter.setup (rate, f, order, highpass);
                            reference.setup (rate, f, (int) order, highpass);
                        }
                        double l = input[(std::size_t) n], r = -l;
                        filter.process (l, r);
                        const double expected = reference.process (input[(std::size_t) n]);
                        if (n >= settle)
                            largest = std::max (largest, std::fabs (l - expected));
                    }
                    // Cutoffs of 40000 Hz at 44100 Hz and 48000 Hz are clamped the same way in
                    // both forms, so they must agree too.
                    EXPECT_LE (largest, 1e-6);
                }
}

TEST (ButterworthFilter, AFastCutoffRiseStaysBounded)
{
    // A square LFO or a sequencer step moves the cutoff up within the 4 ms
    // glide. The direct form releases the large values it holds at low
    // cutoffs as a burst; these sections stay of the order of the signal. A
    // cascade of Butterworth sections can overshoot a little on noise (the sum
    // of the magnitudes of its impulse response is below 2 for these orders),
    // so with noise at 0.5 the output stays within 1.
    constexpr double rate = 44100.0;
    const auto input = noise ((std::size_t) rate, 12, -0.5, 0.5);
    for (const std::uint32_t order : { 2u, 4u, 8u })
        for (const auto& [from, to] : { std::pair { 5.0, 20000.0 }, std::pair { 20.0, 5000.0 }, std::pair { 5.0, 800.0 } })
        {
            SCOPED_TRACE (testing::Message() << "order " << order << " from " << from << " to " << to << " Hz");
            ButterworthFilter filter;
            DirectFormReference reference;
            double peak = 0.0, referencePeak = 0.0;
            for (long n = 0; n < (long) input.size(); ++n)
            {
                // Square steps every quarter second, each reached with a 4 ms glide.
                const long phase = n % (long) (0.5 * rate);
                const bool up = phase >= (long) (0.25 * rate);
                const long since = up ? phase - (long) (0.25 * rate) : phase;
                const double toward = up ? to : from, away = up ? from : to;
                // The glide is exponential in log frequency with a 4 ms time constant (176.4
                // frames). It is about 63% of the way there in log terms after 176 frames.
                const double f = away * std::pow (toward / away, 1.0 - std::exp (-(double) since / (rate * 0.004)));
                filter.setup (rate, f, order, false);
                reference.setup (rate, f, (int) order, false);
                double l = input[(std::size_t) n], r = l;
                filter.process (l, r);
                peak = std::max (peak, std::fabs (l));
                referencePeak = std::max (referencePeak, std::fabs (reference.process (input[(std::size_t) n])));
            }
            // With noise at ±0.5, a limit of 1 allows overshoot below a factor of 2.
            EXPECT_LE (peak, 1.0);
            // Only the 5 Hz starts are required to burst in the reference. This keeps the test
            // meaningful by showing that the direct form still fails where the engine must not.
            if (from == 5.0)
                EXPECT_GT (referencePeak, 2.0) << "the direct form no longer shows the burst this test guards against";
        }
}
