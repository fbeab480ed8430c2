#include "engine/ResonancePeak.h"

#include "FilterTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace filter_test;

namespace
{

const double drivenBandwidths[] = { 3.0, 2.0, 1.25, 0.70710677, 0.5 };
const double rates[] = { 8000.0, 44100.0, 48000.0, 96000.0, 384000.0 };

// The peak as designed, without any protection: the oracle for the
// frequencies where that design works.
struct Biquad
{
    double b0, b1, b2, a0, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Biquad unguarded (double rate, double frequency, double bandwidth)
    {
        const double w0 = 2.0 * pi * frequency / rate;
        const double sn = std::sin (w0), cs = std::cos (w0);
        const double alpha = sn * std::sinh (static_cast<double> (0.34657359f) * bandwidth * w0 / sn);
        const double a = 3.1622776601683795, inverseA = 0.31622776601683794;
        return { 1.0 + alpha * a, -2.0 * cs, 1.0 - alpha * a, 1.0 + alpha * inverseA, -2.0 * cs, 1.0 - alpha * inverseA };
    }

    // Finite, and both poles strictly inside the unit circle as rounded.
    bool usable() const
    {
        const double s = 1.0 / a0;
        const double c1 = a1 * s, c2 = a2 * s;
        return std::isfinite (b0 * s) && std::isfinite (b1 * s) && std::isfinite (b2 * s) && std::fabs (c2) < 1.0
               && std::fabs (c1) < 1.0 + c2;
    }

    // New coefficients, history kept.
    void redesign (const Biquad& other)
    {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        a0 = other.a0;
        a1 = other.a1;
        a2 = other.a2;
    }

    double process (double x)
    {
        const double s = 1.0 / a0;
        const double y = b0 * s * x + b1 * s * x1 + b2 * s * x2 - a1 * s * y1 - a2 * s * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

long settleFrames (double rate, double frequency, double bandwidth)
{
    return std::min (600000L, static_cast<long> (60.0 * rate / (frequency * bandwidth)) + 1000);
}

void runNoise (ResonancePeak& peak, const std::vector<double>& input)
{
    for (double x : input)
    {
        double l = x, r = -x;
        peak.process (l, r);
    }
}

} // namespace

TEST (ResonancePeak, BoostsTwentyDbAtTheCentreAndTenAtTheBandEdges)
{
    for (const double rate : rates)
        for (const double bandwidth : drivenBandwidths)
            for (const double f : { 50.0, 0.01 * rate, 0.2 * rate, 0.4 * rate })
            {
                SCOPED_TRACE (testing::Message() << "rate " << rate << " f " << f << " bw " << bandwidth);
                const long settle = settleFrames (rate, f, bandwidth);
                ResonancePeak peak;
                peak.setup (rate, f, bandwidth);
                EXPECT_NEAR (toDb (measureGain (peak, rate, f, settle)), 20.0, 1e-3);

                // The octave bandwidth holds between the +10 dB points well
                // below half the rate, where the bilinear warping is small.
                if (f <= 0.02 * rate)
                    for (const double edge : { f * std::exp2 (-bandwidth / 2), f * std::exp2 (bandwidth / 2) })
                    {
                        ResonancePeak p;
                        p.setup (rate, f, bandwidth);
                        EXPECT_NEAR (toDb (measureGain (p, rate, edge, settle)), 10.0, 0.05) << "edge " << edge;
                    }

                // Unity at DC: only the band is boosted.
                ResonancePeak dc;
                dc.setup (rate, f, bandwidth);
                double out = 0.0;
                for (long n = 0; n < settle; ++n)
                {
                    double l = 1.0, r = 1.0;
                    dc.process (l, r);
                    out = l;
                }
                EXPECT_NEAR (out, 1.0, 1e-9);
            }
}

TEST (ResonancePeak, PassesUnchangedUntilConfigured)
{
    ResonancePeak peak;
    for (double x : noise (100, 11))
    {
        double l = x, r = 2.0 * x;
        peak.process (l, r);
        ASSERT_TRUE (sameBits (l, x) && sameBits (r, 2.0 * x));
    }
}

TEST (ResonancePeak, RepeatedSetupKeepsTheDesignAndHistoryPersists)
{
    ResonancePeak peak;
    peak.setup (48000.0, 1000.0, 1.25);
    runNoise (peak, noise (200, 12));

    // An unchanged request must not redesign: a marker in a coefficient survives.
    peak.gains.b0 = { 12345.0, 12345.0 };
    peak.setup (48000.0, 1000.0, 1.25);
    EXPECT_EQ (peak.gains.b0.left, 12345.0);
    for (const auto& [rate, f, bw] : { std::tuple { 44100.0, 1000.0, 1.25 }, std::tuple { 48000.0, 1001.0, 1.25 },
                                       std::tuple { 48000.0, 1000.0, 0.5 } })
    {
        peak.gains.b0 = { 12345.0, 12345.0 };
        peak.setup (rate, f, bw);
        EXPECT_NE (peak.gains.b0.left, 12345.0) << rate << " " << f << " " << bw;
    }

    // A new design keeps the history.
    const double history[] = { peak.x1.left, peak.x2.left, peak.y1.left, peak.y2.left,
                               peak.x1.right, peak.x2.right, peak.y1.right, peak.y2.right };
    peak.setup (96000.0, 5000.0, 2.0);
    const double after[] = { peak.x1.left, peak.x2.left, peak.y1.left, peak.y2.left,
                             peak.x1.right, peak.x2.right, peak.y1.right, peak.y2.right };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (after[i], history[i]) << i;
    EXPECT_NE (history[2], 0.0);
}

TEST (ResonancePeak, WhereverTheDesignWorksItIsFollowed)
{
    // Grid from 4.5 Hz to five times the rate. Below 0.45 x rate (the whole
    // useful band) the unprotected design (with the maths library's
    // functions) must work, and coefficients and output must follow it within
    // 1e-12 and 1e-9. Above, wherever it works, the output must follow it
    // within 1e-9 of its level.
    const auto input = noise (64, 13);
    int compared = 0;
    for (const double rate : rates)
        for (const double bandwidth : drivenBandwidths)
            for (double f = 4.5; f < 5.0 * rate; f *= 1.07)
            {
                auto reference = Biquad::unguarded (rate, f, bandwidth);
                if (f < 0.45 * rate)
                    ASSERT_TRUE (reference.usable()) << rate << " " << f << " " << bandwidth;
                if (! reference.usable())
                    continue;

                ResonancePeak peak;
                peak.setup (rate, f, bandwidth);
                const auto close = [] (double a, double b) { return std::abs (a - b) <= 1.0e-12 * std::max (1.0, std::abs (b)); };
                // The coefficients as the filter runs them: divided by a0.
                const auto& g = peak.normalisedGains();
                const double s = 1.0 / reference.a0;
                if (f < 0.45 * rate)
                    ASSERT_TRUE (close (g.b0.left, reference.b0 * s) && close (g.b1.left, reference.b1 * s)
                                 && close (g.b1.left, reference.a1 * s) && close (g.b2.left, reference.b2 * s)
                                 && close (g.a2.left, reference.a2 * s) && g.b0.right == g.b0.left)
                        << rate << " " << f << " " << bandwidth;
                for (double x : input)
                {
                    double l = x, r = x;
                    peak.process (l, r);
                    const double expected = reference.process (x);
                    ASSERT_NEAR (l, expected, 1.0e-9 * std::max (1.0, std::abs (expected))) << rate << " " << f;
                }
                ++compared;
            }
    EXPECT_GT (compared, 1000);
}

TEST (ResonancePeak, SingularRequestsGiveFiniteStableOutputThatRecovers)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto input = noise (4000, 14);
    int unguardedFailures = 0;

    for (const double rate : { 8000.0, 44100.0, 48000.0, 384000.0 })
    {
        const double nyquist = rate / 2.0;
        const double frequencies[] = { 0.0,         1e-300,           1e-3,     nyquist * (1.0 - 1e-9), nyquist - 1.0,
                                       nyquist,     nyquist * 1.0001, rate,     2.0 * rate,             40000.0,
                                       -100.0,      nan,              inf };
        for (const double f : frequencies)
            for (const double bandwidth : { 3.0, 2.0, 0.5, 0.0, 1e-12, 1e6, -1.0, nan })
            {
                SCOPED_TRACE (testing::Message() << "rate " << rate << " f " << f << " bw " << bandwidth);
                if (! Biquad::unguarded (rate, f, bandwidth).usable())
                    ++unguardedFailures;

                ResonancePeak peak;
                peak.setup (rate, 1000.0, 1.25);
                runNoise (peak, input);
                peak.setup (rate, f, bandwidth);
                const auto& g = peak.normalisedGains();
                for (double c : { g.b0.left, g.b1.left, g.b2.left, g.a2.left })
                    ASSERT_TRUE (std::isfinite (c));

                double largest = 0.0;
                for (double x : input)
                {
                    double l = x, r = -x;
                    peak.process (l, r);
                    ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
                    largest = std::max (largest, std::fabs (l));
                }
                // Requests the driver can make stay moderate. Absurd ones (a
                // 1e-12 octave band, a peak at 0.001 Hz) are stable designs
                // whose poles sit so near the unit circle that the history
                // left by the previous design rings loudly; finite is the
                // promise there.
                const bool reachable = f >= 4.5 && bandwidth >= 0.5 && bandwidth <= 3.0;
                if (reachable)
                    EXPECT_LT (largest, 1e3);

                // Back to an ordinary design, silence rings out.
                peak.setup (rate, 0.05 * rate, 1.25);
                double l = 0.0, r = 0.0;
                for (int n = 0; n < 20000; ++n)
                {
                    l = 0.0;
                    r = 0.0;
                    peak.process (l, r);
                }
                EXPECT_LT (std::fabs (l) + std::fabs (r), 1e-9);
            }
    }
    // The table really exercises the fault being guarded.
    EXPECT_GT (unguardedFailures, 100);
}

TEST (ResonancePeak, CutoffSweepThroughHalfTheRateNeverSticks)
{
    // As the driver does it: a new design every frame while a cutoff glides
    // from 1 kHz to 40 kHz and back. The unprotected design turns the history
    // into NaN for good; the guarded peak stays finite and recovers.
    const auto input = noise (40000, 15);
    for (const double rate : { 44100.0, 48000.0 })
        for (const double bandwidth : drivenBandwidths)
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << " bw " << bandwidth);
            ResonancePeak peak;
            Biquad reference = Biquad::unguarded (rate, 1000.0, bandwidth);
            bool referenceBroke = false;
            for (std::size_t n = 0; n < input.size(); ++n)
            {
                const double position = n < 20000 ? n / 20000.0 : (40000 - n) / 20000.0;
                const double f = 1000.0 * std::pow (40.0, position);
                peak.setup (rate, f, bandwidth);
                double l = input[n], r = -input[n];
                peak.process (l, r);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "frame " << n << " f " << f;
                ASSERT_LT (std::fabs (l), 1e4);

                reference.redesign (Biquad::unguarded (rate, f, bandwidth));
                referenceBroke = referenceBroke || ! std::isfinite (reference.process (input[n]));
            }
            EXPECT_TRUE (referenceBroke);
            EXPECT_FALSE (std::isfinite (reference.process (0.0)));

            for (int n = 0; n < 20000; ++n)
            {
                double l = 0.0, r = 0.0;
                peak.process (l, r);
                if (n == 19999)
                    EXPECT_LT (std::fabs (l), 1e-9);
            }
        }
}

TEST (ResonancePeak, GuardUsesTheDesignsOwnLimits)
{
    // Near half the rate the band swallows the whole spectrum: the last working
    // designs below the singular band are a flat +20 dB, and so is the guarded
    // design inside it, so the resonance does not jump as a cutoff sweeps in.
    const double rate = 48000.0;
    for (const double bandwidth : { 2.0, 1.25, 0.5 })
    {
        double lastUsable = 0.0;
        for (double f = 0.45 * rate; f < 0.5 * rate; f += 1.0)
            if (Biquad::unguarded (rate, f, bandwidth).usable())
                lastUsable = f;
            else
                break;
        ASSERT_GT (lastUsable, 0.45 * rate);
        for (const double f : { lastUsable, 0.4999 * rate, 0.5 * rate, 0.5001 * rate })
            for (const double probe : { 1000.0, 10000.0 })
            {
                ResonancePeak peak;
                peak.setup (rate, f, bandwidth);
                EXPECT_NEAR (toDb (measureGain (peak, rate, probe, 2000)), 20.0, 0.01)
                    << "design at " << f << " bw " << bandwidth << " probe " << probe;
            }
    }

    // At 0 Hz, and for a band of zero or negative width, nothing is boosted.
    const auto input = noise (500, 16);
    for (const auto& [f, bw] : { std::pair { 0.0, 1.25 }, std::pair { 1000.0, 0.0 }, std::pair { 1000.0, -1.0 },
                                 std::pair { -50.0, 1.25 } })
    {
        ResonancePeak peak;
        peak.setup (rate, f, bw);
        for (double x : input)
        {
            double l = x, r = x;
            peak.process (l, r);
            ASSERT_TRUE (sameBits (l, x)) << f << " " << bw;
        }
    }
}
