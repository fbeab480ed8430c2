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
// test as one design at a time).
bool isUsable (fast::Pair nb0, fast::Pair nb1, fast::Pair nb2, fast::Pair na2) noexcept
{
    const auto finite = [] (fast::Pair x) { return x.within (-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()); };
    return finite (nb0) && finite (nb1) && finite (nb2) && isStrictlyStable (nb1.first(), na2.first())
        && isStrictlyStable (nb1.second(), na2.second());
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

    // Both designs in the lanes, normalised by 1 / a0.
    const Pair b0 = 1.0 + alpha * gainA;
    const Pair b1 = -2.0 * cs;
    const Pair b2 = 1.0 - alpha * gainA;
    const Pair a0 = 1.0 + alpha * inverseGainA;
    const Pair a2 = 1.0 - alpha * inverseGainA;
    const Pair scale = 1.0 / a0;
    const Pair nb0 = b0 * scale, nb1 = b1 * scale, nb2 = b2 * scale, na2 = a2 * scale;
    const bool usable = isUsable (nb0, nb1, nb2, na2);

    const auto take = [&] (ResonancePeak& peak, const Design& d, bool firstLane)
    {
        const auto lane = [firstLane] (Pair p) { return firstLane ? p.first() : p.second(); };
        if (! usable)
        {
            peak.design (d, lane (cs), lane (alpha));
            return;
        }
        peak.remember (d);
        peak.b0 = lane (b0);
        peak.b1 = peak.a1 = lane (b1);
        peak.b2 = lane (b2);
        peak.a0 = lane (a0);
        peak.a2 = lane (a2);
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

    b0 = 1.0 + alpha * gainA;
    b1 = -2.0 * cs;
    b2 = 1.0 - alpha * gainA;
    a0 = 1.0 + alpha * inverseGainA;
    a1 = -2.0 * cs;
    a2 = 1.0 - alpha * inverseGainA;
    if (normalise())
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
    b0 = alpha > 1.0 ? flatPeakGain : 1.0;
    b1 = 0.0;
    b2 = 0.0;
    a0 = 1.0;
    a1 = 0.0;
    a2 = 0.0;
    normalise();
}

bool ResonancePeak::normalise() noexcept
{
    const double scale = 1.0 / a0;
    const double nb0 = b0 * scale, nb1 = b1 * scale, nb2 = b2 * scale, na1 = a1 * scale, na2 = a2 * scale;
    gains = { { nb0, nb0 }, { nb1, nb1 }, { nb2, nb2 }, { na2, na2 } };
    return std::isfinite (nb0) && std::isfinite (nb1) && std::isfinite (nb2) && isStrictlyStable (na1, na2);
}
} // namespace brantix
