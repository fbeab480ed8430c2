#include "engine/PeakPlacement.h"
#include "engine/ResonancePeak.h"

#include "FilterTestSupport.h"

#include <cmath>
#include <complex>

using namespace filter_test;
using brantix::placePeak;

namespace
{

// The cutoffs the driver asks for: position p is 5 * 8000^p Hz. The highpass
// peak sits at the cutoff, the lowpass peak at 0.9 times it.
double cutoffAt (double position)
{
    return 5.0 * std::pow (8000.0, position);
}

const double placementRates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
const double bandwidths[] = { 3.0, 2.0, 1.25, 0.70710677, 0.5 };

// Frequency of the largest gain of a designed peak, read from its
// coefficients on a fine logarithmic grid up to half the rate: where a peak
// design folds back, this is where a listener hears it.
double loudestFrequency (const ResonancePeak& peak, double rate)
{
    double best = 0.0, bestGain = -1.0;
    for (double f = 10.0; f < 0.5 * rate; f *= 1.003)
    {
        const auto z1 = std::polar (1.0, -2.0 * pi * f / rate);
        const auto z2 = z1 * z1;
        const auto& g = peak.normalisedGains();
        const double gain = std::abs ((g.b0.left + g.b1.left * z1 + g.b2.left * z2) / (1.0 + g.b1.left * z1 + g.a2.left * z2));
        if (gain > bestGain)
            bestGain = gain, best = f;
    }
    return best;
}

// The driver's fallback for singular designs is a flat boost with no
// frequency terms at all.
bool isBroadbandFallback (const ResonancePeak& peak)
{
    const auto& g = peak.normalisedGains();
    return g.b1.left == 0.0 && g.a2.left == 0.0;
}

} // namespace

TEST (PeakPlacement, CentresWellBelowHalfTheRateAreUntouched)
{
    for (double rate : placementRates)
        for (double f = 1.0; f < 0.4 * rate; f *= 1.01)
        {
            const auto placement = placePeak (rate, f);
            ASSERT_TRUE (sameBits (placement.frequency, f) && placement.level == 1.0f) << rate << " " << f;
        }
}

TEST (PeakPlacement, HeardCentreOnlyRisesWithTheCutoffAndTheLevelOnlyFalls)
{
    // Both sides, every bandwidth and rate, the whole cutoff range: the peak a
    // listener hears (where its level is above zero) never moves down as the
    // cutoff rises, and it fades out rather than jumping.
    for (double rate : placementRates)
        for (double bandwidth : bandwidths)
            for (double sideFactor : { 1.0, 0.9 })
            {
                SCOPED_TRACE (testing::Message() << "rate " << rate << ", bandwidth " << bandwidth << ", side " << sideFactor);
                double lastHeard = 0.0;
                float lastLevel = 1.0f;
                for (double p = 0.0; p <= 1.0; p += 0.005)
                {
                    const auto placement = placePeak (rate, (double) (float) (cutoffAt (p) * sideFactor));
                    EXPECT_LE (placement.level, lastLevel) << "position " << p;
                    EXPECT_LE (placement.frequency, 0.45 * rate) << "position " << p;
                    lastLevel = placement.level;
                    if (placement.level <= 0.0f)
                        continue;
                    ResonancePeak peak;
                    peak.setup (rate, placement.frequency, bandwidth);
                    const double heard = loudestFrequency (peak, rate);
                    EXPECT_GE (heard, lastHeard * 0.995) << "position " << p;  // one grid step of slack
                    lastHeard = heard;
                }
            }
}

TEST (PeakPlacement, NoRequestReachesTheBroadbandFallback)
{
    // Every cutoff the driver can ask for, at every rate a host may run, with
    // every slope's bandwidth: designed peaks are real peaks.
    for (double rate = 22050.0; rate <= 192000.0; rate *= 1.05)
        for (double bandwidth : bandwidths)
            for (double sideFactor : { 1.0, 0.9 })
                for (double p = 0.0; p <= 1.0; p += 0.001)
                {
                    const auto placement = placePeak (rate, (double) (float) (cutoffAt (p) * sideFactor));
                    if (placement.level <= 0.0f)
                        continue;
                    ResonancePeak peak;
                    peak.setup (rate, placement.frequency, bandwidth);
                    ASSERT_FALSE (isBroadbandFallback (peak)) << "rate " << rate << ", position " << p;
                }
}

TEST (PeakPlacement, FadeIsContinuousAndSmooth)
{
    constexpr double rate = 48000.0;
    const auto levelAt = [] (double ratio) { return (double) placePeak (rate, ratio * rate).level; };
    EXPECT_EQ (levelAt (0.4), 1.0);
    EXPECT_EQ (levelAt (0.45), 0.0);
    EXPECT_EQ (levelAt (0.6), 0.0);
    EXPECT_NEAR (levelAt (0.425), 0.5, 1e-6);
    // Flat at both ends of the fade: no kink as a sweep enters or leaves it.
    EXPECT_GT (levelAt (0.4005), 0.999);
    EXPECT_LT (levelAt (0.4495), 0.001);
}
