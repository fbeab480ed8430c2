#include "engine/FilterPath.h"

#include "engine/ControlScales.h"
#include "engine/FilterSupport.h"
#include "engine/PeakPlacement.h"
#include "engine/QuietRun.h"

#include <array>
#include <cstdint>
#include <utility>

namespace brantix
{
namespace
{
#if BZF_TWO_LANES
using QuietRun = void (*) (FilterChain&, float*, float*, int) noexcept;

// The slopes' orders 0, 1, 2, 4 and 8 as sections and a first-order section.
constexpr int slopeIndex (std::int32_t order) noexcept
{
    return order == 0 ? 0 : order == 1 ? 1 : order == 2 ? 2 : order == 4 ? 3 : order == 8 ? 4 : -1;
}

template <int Hp, int Lp>
constexpr QuietRun quietRunFor() noexcept
{
    constexpr std::uint32_t sections[] { 0, 0, 1, 2, 4 };
    return &quiet_run::runButterworth<sections[Hp], Hp == 1, sections[Lp], Lp == 1>;
}

template <int Hp, int... Lp>
constexpr std::array<QuietRun, 5> quietRunRow (std::integer_sequence<int, Lp...>) noexcept
{
    return { quietRunFor<Hp, Lp>()... };
}

// Every pair of slopes has its own run, so that its sections' states can stay in registers.
constexpr std::array<std::array<QuietRun, 5>, 5> quietRuns {
    quietRunRow<0> (std::make_integer_sequence<int, 5> {}), quietRunRow<1> (std::make_integer_sequence<int, 5> {}),
    quietRunRow<2> (std::make_integer_sequence<int, 5> {}), quietRunRow<3> (std::make_integer_sequence<int, 5> {}),
    quietRunRow<4> (std::make_integer_sequence<int, 5> {})
};
#endif
} // namespace

void FilterPath::processQuietly (float* left, float* right, int numFrames) noexcept
{
#if BZF_TWO_LANES
    const int hp = slopeIndex (chain.hpOrder), lp = slopeIndex (chain.lpOrder);
    if (chain.type == FilterType::butterworth && hp >= 0 && lp >= 0)
    {
        quietRuns[(size_t) hp][(size_t) lp] (chain, left, right, numFrames);
        return;
    }
#endif
    for (int j = 0; j < numFrames; ++j)
    {
        float r = right != nullptr ? right[j] : left[j];
        process (left[j], r);
        if (right != nullptr)
            right[j] = r;
    }
}

void FilterPath::select (FilterType type, SlopeDesign hp, SlopeDesign lp, double frameRate) noexcept
{
    const bool differs = type != chain.type || hp.order != chain.hpOrder || lp.order != chain.lpOrder;
    waiting = differs && crossfade.isActive();
    if (waiting)
        return;

    // The first settings apply at once: there is nothing to fade from.
    if (differs && decoded)
        crossfade.start (chain, frameRate);

    decoded = true;
    chain.type = type;
    chain.hpOrder = hp.order;
    chain.lpOrder = lp.order;
    hpBandwidth = hp.bandwidth;
    lpBandwidth = lp.bandwidth;
}

void FilterPath::designLadders (double frameRate, float hpHz, float lpHz, float hpDrive, float lpDrive) noexcept
{
    if (frameRate != ladderBlockerRate)
    {
        ladderBlockerRate = frameRate;
        chain.ladderBlocker.setRate (frameRate);
    }
    chain.hpLadder.setup (frameRate, hpHz, (std::uint32_t) chain.hpOrder, true, (double) hpDrive);
    chain.lpLadder.setup (frameRate, lpHz, (std::uint32_t) chain.lpOrder, false, (double) lpDrive);
}

void FilterPath::designButterworth (double frameRate, float hpHz, float lpHz, float hpResonance,
                                    float lpResonance) noexcept
{
    using fast::Pair;
    if (frameRate != bandBlockerRate)
    {
        bandBlockerRate = frameRate;
        chain.hpBandBlocker.setRate (frameRate);
        chain.lpBandBlocker.setRate (frameRate);
    }

    // Each peak is designed where it stays below half the rate, and its
    // amount fades as it leaves the top of the band; a peak keeps its last
    // design while its amount is negligible.
    const auto hp = placePeak (frameRate, hpHz);
    const auto lp = placePeak (frameRate, lpHz * lowpassPeakRatio);
    chain.hpPeakAmount = peakAmount (hpResonance) * hp.level;
    chain.lpPeakAmount = peakAmount (lpResonance) * lp.level;
    const ResonancePeak::Design hpPeak { frameRate, hp.frequency, hpBandwidth };
    const ResonancePeak::Design lpPeak { frameRate, lp.frequency, lpBandwidth };
    const bool hpResonates = chain.hpPeakAmount > FilterChain::noAmount;
    const bool lpResonates = chain.lpPeakAmount > FilterChain::noAmount;

    // A sweep with both peaks resonating: the filters' angles and the peaks'
    // go through one sine and cosine, side by side, so that the two chains of
    // dependent operations overlap. The peaks' frequencies moved with the
    // cutoffs (or stand at the top of the band), and designing a current
    // peak again gives the same design.
    auto& hpFilter = chain.hpFilter;
    auto& lpFilter = chain.lpFilter;
    if (hpResonates && lpResonates && hpFilter.isHighpass && ! lpFilter.isHighpass
        && ButterworthFilter::canSweepTwo (hpFilter, lpFilter, frameRate, hpHz, lpHz, (std::uint32_t) chain.hpOrder,
                                           (std::uint32_t) chain.lpOrder))
    {
        if (frameRate != angleRate)
        {
            angleRate = frameRate;
            piOverRate = filter_support::pi / frameRate;
            twoPiOverRate = 2.0 * filter_support::pi / frameRate;
        }
        const Pair cutoffs = ButterworthFilter::cutoffsOf (frameRate, hpHz, lpHz);
        const Pair w0 = Pair::of (hp.frequency, lp.frequency) * twoPiOverRate;
        Pair sn, cs, peakSn, peakCs;
        fast::sinCosTwo (cutoffs * piOverRate, w0, sn, cs, peakSn, peakCs);
        ButterworthFilter::sweepTwo (hpFilter, lpFilter, hpHz, lpHz, cutoffs, sn, cs);
        ResonancePeak::designTwo (&chain.hpPeak, hpPeak, &chain.lpPeak, lpPeak, w0, peakSn, peakCs);
        return;
    }

    auto* const hpPeakToDesign = hpResonates && ! chain.hpPeak.isCurrent (hpPeak) ? &chain.hpPeak : nullptr;
    auto* const lpPeakToDesign = lpResonates && ! chain.lpPeak.isCurrent (lpPeak) ? &chain.lpPeak : nullptr;
    ButterworthFilter::setupTwo (hpFilter, frameRate, hpHz, (std::uint32_t) chain.hpOrder, true, lpFilter, frameRate,
                                 lpHz, (std::uint32_t) chain.lpOrder, false);
    ResonancePeak::setupTwo (hpPeakToDesign, hpPeak, lpPeakToDesign, lpPeak);
}
} // namespace brantix
