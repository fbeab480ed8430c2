#include "engine/ResonancePeak.h"

#include "engine/FastMath.h"
#include "engine/FilterSupport.h"

#include <cmath>
#include <limits>

namespace brantix
{
using filter_support::pi;

namespace
{
constexpr double peakGainDb = 20.0;
constexpr double halfLnTwo = static_cast<double> (0.34657359f);
constexpr double gainA = 3.1622776601683795;        // 10^(20/40)
constexpr double inverseGainA = 0.31622776601683794; // 1 / gainA
constexpr double flatPeakGain = 10.0;                // gainA squared

// The normalised recursion y = ... - c1 y1 - c2 y2 decays only when both
// poles are strictly inside the unit circle (the stability triangle).
// NaN fails every comparison and so counts as unstable.
bool isStrictlyStable (double c1, double c2) noexcept
{
    return std::fabs (c2) < 1.0 && std::fabs (c1) < 1.0 + c2;
}

// Both lanes' normalised designs are finite and strictly stable (the same
// test as one design at a time): x - x is 0 only for a finite x, and the
// stability triangle is |a2| < 1 and |a1| < 1 + a2, with a1 = b1.
bool isUsable (fast::Pair nb0, fast::Pair nb1, fast::Pair nb2, fast::Pair na2) noexcept
{
#if BZF_TWO_LANES
    const __m128d sign = _mm_set1_pd (-0.0), one = _mm_set1_pd (1.0);
    const __m128d finite = _mm_cmpeq_pd (_mm_add_pd (_mm_add_pd (_mm_sub_pd (nb0.v, nb0.v), _mm_sub_pd (nb1.v, nb1.v)),
                                                     _mm_sub_pd (nb2.v, nb2.v)),
                                         _mm_setzero_pd());
    const __m128d stable = _mm_and_pd (_mm_cmplt_pd (_mm_andnot_pd (sign, na2.v), one),
                                       _mm_cmplt_pd (_mm_andnot_pd (sign, nb1.v), _mm_add_pd (one, na2.v)));
    return _mm_movemask_pd (_mm_and_pd (finite, stable)) == 3;
#else
    const auto finite = [] (fast::Pair x) { return x.within (-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()); };
    return finite (nb0) && finite (nb1) && finite (nb2) && isStrictlyStable (nb1.first(), na2.first())
        && isStrictlyStable (nb1.second(), na2.second());
#endif
}
} // namespace

bool ResonancePeak::isCurrent (const Design& d) const noexcept
{
    return configured && d.sampleRate == lastSampleRate && d.frequency == lastFrequency && lastGainDb == peakGainDb
        && d.bandwidth == lastBandwidth;
}

void ResonancePeak::setup (double sampleRate, double frequency, double bandwidth) noexcept
{
    const Design d { sampleRate, frequency, bandwidth };
    setupTwo (this, d, nullptr, d);
}

void ResonancePeak::setupTwo (ResonancePeak* first, const Design& a, ResonancePeak* second, const Design& b) noexcept
{
    if (first != nullptr && first->isCurrent (a))
        first = nullptr;
    if (second != nullptr && second->isCurrent (b))
        second = nullptr;
    if (first == nullptr && second == nullptr)
        return;

    // A lane without a peak to design repeats the other's arguments.
    const Design& da = first != nullptr ? a : b;
    const Design& db = second != nullptr ? b : a;

    using fast::Pair;
    // The rates are known long before the frequencies: the division by them
    // is out of the way by the time a frequency arrives.
    const Pair w0 = Pair::of (da.frequency, db.frequency) * (Pair::both (2.0 * pi) / Pair::of (da.sampleRate, db.sampleRate));
    Pair sn, cs;
    fast::sinCos (w0, sn, cs);
    designTwo (first, da, second, db, w0, sn, cs);
}

void ResonancePeak::designTwo (ResonancePeak* first, const Design& da, ResonancePeak* second, const Design& db,
                               fast::Pair w0, fast::Pair sn, fast::Pair cs) noexcept
{
    using fast::Pair;
    const Pair alpha = sn * fast::sinh (Pair::of (halfLnTwo * da.bandwidth, halfLnTwo * db.bandwidth) * w0 / sn);

    // Both designs in the lanes, normalised by 1 / a0 (a1 equals b1).
    const Pair scale = 1.0 / (1.0 + alpha * inverseGainA);
    const Pair nb0 = (1.0 + alpha * gainA) * scale;
    const Pair nb1 = (-2.0 * cs) * scale;
    const Pair nb2 = (1.0 - alpha * gainA) * scale;
    const Pair na2 = (1.0 - alpha * inverseGainA) * scale;
    const bool usable = isUsable (nb0, nb1, nb2, na2);

    const auto take = [&] (ResonancePeak& peak, const Design& d, bool firstLane)
    {
        if (! usable)
        {
            peak.design (d, firstLane ? cs.first() : cs.second(), firstLane ? alpha.first() : alpha.second());
            return;
        }
        peak.remember (d);
        peak.gains = { nb0.lanes (firstLane), nb1.lanes (firstLane), nb2.lanes (firstLane), na2.lanes (firstLane) };
    };
    if (first != nullptr)
        take (*first, da, true);
    if (second != nullptr)
        take (*second, db, false);
}

void ResonancePeak::remember (const Design& d) noexcept
{
    lastSampleRate = d.sampleRate;
    lastFrequency = d.frequency;
    lastGainDb = peakGainDb;
    lastBandwidth = d.bandwidth;
    configured = true;
}

void ResonancePeak::design (const Design& d, double cs, double alpha) noexcept
{
    remember (d);
    if (normalise (1.0 + alpha * gainA, -2.0 * cs, 1.0 - alpha * gainA, 1.0 + alpha * inverseGainA, -2.0 * cs,
                   1.0 - alpha * inverseGainA))
        return;

    // The design is singular where sin w0 is 0 or tiny: at 0 Hz (0 / 0), and
    // within a band around every multiple of half the rate, where
    // w0 / sin w0 grows without bound, sinh overflows and the coefficients
    // become infinite or NaN, or round to poles on the unit circle that never
    // let the history decay. Zero, negative or NaN bandwidths and rates end up
    // here too. Use the design's own limit there instead:
    // - alpha growing without bound (near half the rate and its multiples,
    //   or a huge bandwidth): the boosted band covers the whole spectrum and
    //   the neighbouring designs are a flat +20 dB, so that is what we give;
    //   the resonance stays continuous as a cutoff sweeps into the band.
    // - alpha vanishing (0 Hz, zero bandwidth) or meaningless (negative, NaN):
    //   there is no band to boost, so the frame passes unchanged.
    normalise (alpha > 1.0 ? flatPeakGain : 1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
}

bool ResonancePeak::normalise (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    const double scale = 1.0 / a0;
    const double nb0 = b0 * scale, nb1 = b1 * scale, nb2 = b2 * scale, na1 = a1 * scale, na2 = a2 * scale;
    gains = { { nb0, nb0 }, { nb1, nb1 }, { nb2, nb2 }, { na2, na2 } };
    return std::isfinite (nb0) && std::isfinite (nb1) && std::isfinite (nb2) && isStrictlyStable (na1, na2);
}
} // namespace brantix
