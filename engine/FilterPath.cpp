#include "engine/FilterPath.h"

#include "engine/ControlScales.h"
#include "engine/PeakPlacement.h"

#include <cstdint>

namespace brantix
{
namespace
{
// Designs a resonance peak where it stays below half the rate, and returns
// its amount, faded as the peak leaves the top of the band.
inline float placeResonance (ResonancePeak& peak, double frameRate, double frequency, float bandwidth,
                             float resonance) noexcept
{
    const auto placement = placePeak (frameRate, frequency);
    const float amount = peakAmount (resonance) * placement.level;
    if (amount > FilterChain::noAmount)
        peak.setup (frameRate, placement.frequency, bandwidth);
    return amount;
}
} // namespace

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
    chain.hpLadder.setup (frameRate, hpHz, (std::uint32_t) chain.hpOrder, true, (double) hpDrive);
    chain.lpLadder.setup (frameRate, lpHz, (std::uint32_t) chain.lpOrder, false, (double) lpDrive);
}

void FilterPath::designButterworth (double frameRate, float hpHz, float lpHz, float hpResonance,
                                    float lpResonance) noexcept
{
    chain.hpFilter.setup (frameRate, hpHz, (std::uint32_t) chain.hpOrder, true);
    chain.lpFilter.setup (frameRate, lpHz, (std::uint32_t) chain.lpOrder, false);
    chain.hpPeakAmount = placeResonance (chain.hpPeak, frameRate, hpHz, hpBandwidth, hpResonance);
    chain.lpPeakAmount = placeResonance (chain.lpPeak, frameRate, lpHz * lowpassPeakRatio, lpBandwidth, lpResonance);
}
} // namespace brantix
