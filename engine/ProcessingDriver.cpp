// The engine's two operations: the control update that runs before a frame
// whenever something moves or a refresh was requested, and the per-frame
// filter chain.

#include "shell/MainAudioProcessor.h"

#include "engine/PeakPlacement.h"

#include <cmath>

namespace
{
using brantix::FilterChain;
using brantix::FilterType;

// Order and resonance-peak bandwidth (octaves) per slope entry; indexes
// without an entry switch the section off.
brantix::EngineState::Slope decodeSlope (const juce::AudioParameterFloatBrantix& mode) noexcept
{
    switch (mode.getChoiceIndex())
    {
        case 1: return { 1, 2.0f };
        case 2: return { 2, 1.25f };
        case 3: return { 4, 0.70710677f };
        case 4: return { 8, 0.5f };
        default: return { 0, 3.0f };
    }
}

// NaN lands on 0.
inline float clampUnit (float x) noexcept
{
    if (! (x > 0.0f))
        return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

inline float peakAmount (float resonance) noexcept
{
    return 10.0f * (resonance * resonance * resonance * resonance * resonance * resonance);
}

// Designs a resonance peak where it stays below half the rate, and returns
// its amount, faded as the peak leaves the top of the band.
inline float placeResonance (ResonancePeak& peak, double controlRate, double frequency, float bandwidth,
                             float resonance) noexcept
{
    const auto placement = brantix::placePeak (controlRate, frequency);
    const float amount = peakAmount (resonance) * placement.level;
    if (amount > FilterChain::noAmount)
        peak.setup (controlRate, placement.frequency, bandwidth);
    return amount;
}
} // namespace

void MainAudioProcessor::beginBlock (juce::AudioBuffer<float>&, int framesToProcess)
{
    // Hosts report their position once per block; the transport carries it
    // on frame by frame.
    framesIntoBlock = 0;
    bool answered = false, playing = false;
    double bpm = 120.0, ppq = 0.0;
    int numerator = 4, denominator = 4;

    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            answered = true;
            playing = position->getIsPlaying();
            bpm = position->getBpm().orFallback (120.0);
            ppq = position->getPpqPosition().orFallback (0.0);
            if (const auto signature = position->getTimeSignature())
            {
                numerator = signature->numerator;
                denominator = signature->denominator;
            }
        }
    }

    double rate = getSampleRate();
    if (! (rate > 999.0 && rate < 10000000001.0))
        rate = engineSampleRate.load (std::memory_order_relaxed);

    transport.beginBlock (framesToProcess, answered, playing, bpm, ppq, numerator, denominator,
                          (double) oversamplingFactor * rate);
}

void MainAudioProcessor::updateEngine()
{
    // 1. Sample rate: implausible host rates keep the last good one.
    const double hostRate = getSampleRate();
    if (hostRate > 999.0 && hostRate < 10000000001.0)
        engineSampleRate.store (hostRate, std::memory_order_relaxed);
    const double controlRate = (double) oversamplingFactor * engineSampleRate.load (std::memory_order_relaxed);
    modulationActive = false;

    // LFOs the editor restarted (a new sync type) start again from phase 0.
    if (lfoRestarts.load (std::memory_order_relaxed) != 0)
    {
        const auto restarts = lfoRestarts.exchange (0, std::memory_order_relaxed);
        for (int k = 0; k < numLfos; ++k)
            if ((restarts >> k) & 1u)
                resetLfoPhases (k);
    }

    // The LFO and step settings are copied again after a parameter change and
    // at every periodic refresh (which also catches writes nobody announced).
    if (samplesSinceRefresh == 0 || (modulationSettingsChanged.load (std::memory_order_relaxed)
                                     && modulationSettingsChanged.exchange (false, std::memory_order_acquire)))
        readModulationSettings();

    // 2. Host transport at this frame. While the host reports no position, or
    // sits exactly at 0, the LFOs stand at their start.
    hostPosition = transport.positionAt (framesIntoBlock);
    hostTempo = transport.available ? transport.tempo : 0.0;
    if (! transport.available || hostPosition == 0.0)
        for (int k = 0; k < numLfos; ++k)
            resetLfoPhases (k);

    // 3. LFO sync, tempo resynchronisation and curves.
    runLfoPrePass (controlRate);

    // 4. Slopes and filter type, decoded again only when their values moved.
    if (const float value = hpMode->get(); ! (value == decodedHpMode))
    {
        decodedHpSlope = decodeSlope (*hpMode);
        decodedHpMode = value;
    }
    if (const float value = lpMode->get(); ! (value == decodedLpMode))
    {
        decodedLpSlope = decodeSlope (*lpMode);
        decodedLpMode = value;
    }
    switchChain (brantix::filterTypeFromIndex (filtMode->getChoiceIndex()), controlRate);

    // 5. The steps start the frequency sums.
    float seqHp = 0.0f, seqLp = 0.0f;
    runSequencer (seqHp, seqLp);

    // 6. The LFOs add to all four sums.
    float sums[4] { seqHp, seqLp, 0.0f, 0.0f };
    runLfoPass (controlRate, sums);
    const float sumHpFreq = sums[0], sumLpFreq = sums[1], sumHpReso = sums[2], sumLpReso = sums[3];

    // 7. Slew steps from the remaining distance to the previous targets.
    const float glideTime = modulationActive ? 0.004f : 0.02f;
    const float rate = (float) controlRate;
    for (auto* s : { &hpFreqSmoother, &lpFreqSmoother, &hpResoSmoother, &lpResoSmoother })
        s->step = rate > 0.0f ? std::abs (s->target - s->current) / (rate * glideTime) : 1.0e20f;

    // 8. New targets.
    hpFreqSmoother.target = clampUnit (hpFreq->get() + sumHpFreq * 0.16666667f);
    lpFreqSmoother.target = clampUnit (lpFreq->get() + sumLpFreq * 0.16666667f);
    hpResoSmoother.target = clampUnit (hpReso->get() + sumHpReso * 0.33333334f);
    lpResoSmoother.target = clampUnit (lpReso->get() + sumLpReso * 0.33333334f);

    // 9. Frequencies, 5 Hz .. 40 kHz.
    hpFreqSmoother.advance();
    const float hpHz = std::exp (freqLogScale * hpFreqSmoother.current + freqLogOffset);
    lpFreqSmoother.advance();
    const float lpHz = std::exp (freqLogScale * lpFreqSmoother.current + freqLogOffset);

    // 10. The filters of the type in use.
    if (chain.type == FilterType::grungeLadder)
    {
        // The ladder takes the raw resonance as its drive; the resonance
        // glides stand still.
        chain.hpLadder.setup (controlRate, hpHz, (std::uint32_t) chain.hpOrder, true, (double) hpReso->get());
        chain.lpLadder.setup (controlRate, lpHz, (std::uint32_t) chain.lpOrder, false, (double) lpReso->get());
    }
    else
    {
        chain.hpFilter.setup (controlRate, hpHz, (std::uint32_t) chain.hpOrder, true);
        chain.lpFilter.setup (controlRate, lpHz, (std::uint32_t) chain.lpOrder, false);

        // 11. A peak keeps its last design while its amount is negligible.
        hpResoSmoother.advance();
        chain.hpPeakAmount = placeResonance (chain.hpPeak, controlRate, hpHz, hpPeakBandwidth, hpResoSmoother.current);
        lpResoSmoother.advance();
        chain.lpPeakAmount = placeResonance (chain.lpPeak, controlRate, lpHz * 0.9f, lpPeakBandwidth,
                                             lpResoSmoother.current);
    }

    // 12. Keep updating every frame while anything still moves.
    const auto far = [] (const SlewValue& s, float tolerance) { return std::abs (s.target - s.current) > tolerance; };
    if (modulationActive || chainSwitchWaiting || far (hpFreqSmoother, 0.0002f) || far (lpFreqSmoother, 0.0002f)
        || far (hpResoSmoother, 0.0003f) || far (lpResoSmoother, 0.0003f))
        requestRefresh();
}

juce::StereoSample MainAudioProcessor::processStereoSample (juce::StereoSample input)
{
    // The four parameters that glide are watched here; the first change found
    // refreshes before the next frame, the others on later frames.
    if (hpFreq->hasChanged() || lpFreq->hasChanged() || hpReso->hasChanged() || lpReso->hasChanged())
        requestRefresh();
    ++framesIntoBlock;

    double left = input.left;
    double right = input.right;
    chain.process (left, right);
    crossfade.process (input.left, input.right, left, right);

    return { (float) left, (float) right };
}

void MainAudioProcessor::switchChain (brantix::FilterType type, double controlRate) noexcept
{
    const bool differs = type != chain.type || decodedHpSlope.order != chain.hpOrder
                         || decodedLpSlope.order != chain.lpOrder;
    chainSwitchWaiting = differs && crossfade.isActive();
    if (chainSwitchWaiting)
        return;

    // The first settings apply at once: there is nothing to fade from.
    if (differs && chainDecoded)
        crossfade.start (chain, controlRate);

    chainDecoded = true;
    chain.type = type;
    chain.hpOrder = decodedHpSlope.order;
    chain.lpOrder = decodedLpSlope.order;
    hpPeakBandwidth = decodedHpSlope.bandwidth;
    lpPeakBandwidth = decodedLpSlope.bandwidth;
}
