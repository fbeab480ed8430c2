#include "engine/FilterPath.h"

#include "engine/ControlScales.h"
#include "engine/PeakPlacement.h"

#include <cstdint>

namespace brantix
{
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
    chain.ladderBlocker.setRate (frameRate);
    chain.hpLadder.setup (frameRate, hpHz, (std::uint32_t) chain.hpOrder, true, (double) hpDrive);
    chain.lpLadder.setup (frameRate, lpHz, (std::uint32_t) chain.lpOrder, false, (double) lpDrive);
}

void FilterPath::designButterworth (double frameRate, float hpHz, float lpHz, float hpResonance,
                                    float lpResonance) noexcept
{
    chain.hpBandBlocker.setRate (frameRate);
    chain.lpBandBlocker.setRate (frameRate);
    chain.hpFilter.setup (frameRate, hpHz, (std::uint32_t) chain.hpOrder, true);
    chain.lpFilter.setup (frameRate, lpHz, (std::uint32_t) chain.lpOrder, false);

    // Each peak is designed where it stays below half the rate, and its
    // amount fades as it leaves the top of the band; a peak keeps its last
    // design while its amount is negligible.
    const auto hp = placePeak (frameRate, hpHz);
    const auto lp = placePeak (frameRate, lpHz * lowpassPeakRatio);
    chain.hpPeakAmount = peakAmount (hpResonance) * hp.level;
    chain.lpPeakAmount = peakAmount (lpResonance) * lp.level;
    ResonancePeak::setupTwo (chain.hpPeakAmount > FilterChain::noAmount ? &chain.hpPeak : nullptr,
                             { frameRate, hp.frequency, hpBandwidth },
                             chain.lpPeakAmount > FilterChain::noAmount ? &chain.lpPeak : nullptr,
                             { frameRate, lp.frequency, lpBandwidth });
}
} // namespace brantix
