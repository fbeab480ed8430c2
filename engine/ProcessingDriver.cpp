// The engine's two operations: the control update that runs before a frame
// whenever something moves or a refresh was requested, and the per-frame
// filter chain (inline in the header).

#include "engine/Engine.h"

#include "engine/PeakPlacement.h"
#include "engine/SlopeDesign.h"

#include <cmath>

namespace brantix
{
namespace
{
// A modulation sum of 1 moves a cutoff by a sixth of its range and a
// resonance by a third.
constexpr float freqModulationScale = 0.16666667f;
constexpr float resoModulationScale = 0.33333334f;

// Glide times toward new targets: short while modulation moves them, longer
// for a knob or automation step.
constexpr float modulatedGlideSeconds = 0.004f;
constexpr float settledGlideSeconds = 0.02f;

// The glides count as arrived this close to their targets.
constexpr float freqArrivedDistance = 0.0002f;
constexpr float resoArrivedDistance = 0.0003f;

// Position p maps to 5 * 8000^p Hz.
constexpr float freqLogScale = 8.9871969f;   // ln 8000
constexpr float freqLogOffset = 1.6094379f;  // ln 5

// The lowpass resonance peak sits a little below the cutoff.
constexpr float lowpassPeakRatio = 0.9f;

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
    const auto placement = placePeak (controlRate, frequency);
    const float amount = peakAmount (resonance) * placement.level;
    if (amount > FilterChain::noAmount)
        peak.setup (controlRate, placement.frequency, bandwidth);
    return amount;
}

// A value moved when it is neither equal to, nor NaN against, the one seen.
inline bool moved (float value, float& seen) noexcept
{
    if (value < seen || value > seen)
    {
        seen = value;
        return true;
    }
    return false;
}
} // namespace

Engine::Engine()
{
    for (auto& seen : shownLfoOutputs)
        seen = 0.0f;
}

void Engine::beginBlock (int numFrames, const TransportReport& report, double frameRate) noexcept
{
    // Hosts report their position once per block; the transport carries it
    // on frame by frame.
    state.framesIntoBlock = 0;
    state.transport.beginBlock (numFrames, report.answered, report.playing, report.bpm, report.ppq,
                                report.numerator, report.denominator, frameRate);
}

bool Engine::glideTargetMoved (const EngineParameters& p) noexcept
{
    return moved (p.hpFreq, watchedTargets[0]) || moved (p.lpFreq, watchedTargets[1])
        || moved (p.hpReso, watchedTargets[2]) || moved (p.lpReso, watchedTargets[3]);
}

bool Engine::update (const EngineParameters& parameters, bool settingsChanged) noexcept
{
    auto& s = state;
    ++updates;
    s.modulationActive = false;

    if (lfoRestarts.load (std::memory_order_relaxed) != 0)
        restartLfos();

    if (settingsChanged)
        readModulationSettings (parameters);

    // Host transport at this frame. Tempo-locked LFOs stand at their start
    // while the host reports no position or sits exactly at 0; the others
    // run whenever audio runs, and start again when the transport plays from
    // the song's start, so renders of a song always begin alike.
    s.hostPosition = s.transport.positionAt (s.framesIntoBlock);
    s.hostTempo = s.transport.available ? s.transport.tempo : 0.0;
    const bool noPosition = ! s.transport.available || s.hostPosition == 0.0;
    const bool playsFromStart = s.transport.isPlaying() && s.hostPosition == 0.0;
    for (size_t k = 0; k < s.lfos.size(); ++k)
        if (s.lfoSettings[k].sync == (int) SyncType::tempo ? noPosition : playsFromStart)
            s.lfos[k].resetPhases();

    // LFO sync, tempo resynchronisation and curves.
    runLfoPrePass();

    // Slopes and filter type.
    decodeSlopes (parameters);
    switchChain (filterTypeFromIndex (choiceIndex (parameters.filterType, filterTypeSteps)));

    // The steps start the frequency sums; the LFOs add to all four.
    float seqHp = 0.0f, seqLp = 0.0f;
    runSequencer (seqHp, seqLp);
    float sums[4] { seqHp, seqLp, 0.0f, 0.0f };
    runLfoPass (sums);

    // Slew steps from the remaining distance to the previous targets.
    const float glideTime = s.modulationActive ? modulatedGlideSeconds : settledGlideSeconds;
    const float rate = (float) controlRate;
    for (auto* f : { &s.hpFreqSmoother, &s.lpFreqSmoother, &s.hpResoSmoother, &s.lpResoSmoother })
        f->step = rate > 0.0f ? std::abs (f->target - f->current) / (rate * glideTime) : 1.0e20f;

    // New targets.
    s.hpFreqSmoother.target = clampUnit (parameters.hpFreq + sums[0] * freqModulationScale);
    s.lpFreqSmoother.target = clampUnit (parameters.lpFreq + sums[1] * freqModulationScale);
    s.hpResoSmoother.target = clampUnit (parameters.hpReso + sums[2] * resoModulationScale);
    s.lpResoSmoother.target = clampUnit (parameters.lpReso + sums[3] * resoModulationScale);

    // Frequencies, 5 Hz .. 40 kHz.
    s.hpFreqSmoother.advance();
    const float hpHz = std::exp (freqLogScale * s.hpFreqSmoother.current + freqLogOffset);
    s.lpFreqSmoother.advance();
    const float lpHz = std::exp (freqLogScale * s.lpFreqSmoother.current + freqLogOffset);

    // The filters of the type in use.
    auto& chain = s.chain;
    if (chain.type == FilterType::grungeLadder)
    {
        // The ladder takes the raw resonance as its drive; the resonance
        // glides stand still.
        chain.hpLadder.setup (controlRate, hpHz, (std::uint32_t) chain.hpOrder, true, (double) parameters.hpReso);
        chain.lpLadder.setup (controlRate, lpHz, (std::uint32_t) chain.lpOrder, false, (double) parameters.lpReso);
    }
    else
    {
        chain.hpFilter.setup (controlRate, hpHz, (std::uint32_t) chain.hpOrder, true);
        chain.lpFilter.setup (controlRate, lpHz, (std::uint32_t) chain.lpOrder, false);

        // A peak keeps its last design while its amount is negligible.
        s.hpResoSmoother.advance();
        chain.hpPeakAmount = placeResonance (chain.hpPeak, controlRate, hpHz, s.hpPeakBandwidth,
                                             s.hpResoSmoother.current);
        s.lpResoSmoother.advance();
        chain.lpPeakAmount = placeResonance (chain.lpPeak, controlRate, lpHz * lowpassPeakRatio, s.lpPeakBandwidth,
                                             s.lpResoSmoother.current);
    }

    if (displayWanted.load())
        publishDisplay();

    // Keep updating every frame while anything still moves.
    const auto far = [] (const SlewValue& f, float distance) { return std::abs (f.target - f.current) > distance; };
    return s.modulationActive || s.chainSwitchWaiting || far (s.hpFreqSmoother, freqArrivedDistance)
        || far (s.lpFreqSmoother, freqArrivedDistance) || far (s.hpResoSmoother, resoArrivedDistance)
        || far (s.lpResoSmoother, resoArrivedDistance);
}

void Engine::decodeSlopes (const EngineParameters& parameters) noexcept
{
    // Decoded again only when their values moved.
    auto& s = state;
    if (const float value = parameters.hpMode; ! (value == s.decodedHpMode))
    {
        s.decodedHpSlope = decodeSlope (value);
        s.decodedHpMode = value;
    }
    if (const float value = parameters.lpMode; ! (value == s.decodedLpMode))
    {
        s.decodedLpSlope = decodeSlope (value);
        s.decodedLpMode = value;
    }
}

void Engine::switchChain (FilterType type) noexcept
{
    auto& s = state;
    auto& chain = s.chain;
    const bool differs = type != chain.type || s.decodedHpSlope.order != chain.hpOrder
                         || s.decodedLpSlope.order != chain.lpOrder;
    s.chainSwitchWaiting = differs && s.crossfade.isActive();
    if (s.chainSwitchWaiting)
        return;

    // The first settings apply at once: there is nothing to fade from.
    if (differs && s.chainDecoded)
        s.crossfade.start (chain, controlRate);

    s.chainDecoded = true;
    chain.type = type;
    chain.hpOrder = s.decodedHpSlope.order;
    chain.lpOrder = s.decodedLpSlope.order;
    s.hpPeakBandwidth = s.decodedHpSlope.bandwidth;
    s.lpPeakBandwidth = s.decodedLpSlope.bandwidth;
}

void Engine::requestLfoRestart (int index) noexcept
{
    if (index >= 0 && index < numLfos)
        lfoRestarts.fetch_or (1u << index, std::memory_order_relaxed);
}

void Engine::restartLfos() noexcept
{
    const auto restarts = lfoRestarts.exchange (0, std::memory_order_relaxed);
    for (int k = 0; k < numLfos; ++k)
        if ((restarts >> k) & 1u)
            state.lfos[(size_t) k].resetPhases();
}

EngineDisplay Engine::display() const noexcept
{
    EngineDisplay shown;
    for (size_t k = 0; k < (size_t) numLfos; ++k)
        shown.lfoOutputs[k] = shownLfoOutputs[k];
    for (size_t j = 0; j < (size_t) numSteps; ++j)
        shown.stepLamps[j] = shownSteps[j];
    displayWanted = true;
    return shown;
}

void Engine::publishDisplay() noexcept
{
    // The display read never moves an LFO's smoothing target: looking at the
    // LFOs does not change what they do to the sound.
    for (size_t k = 0; k < (size_t) numLfos; ++k)
        shownLfoOutputs[k] = state.lfos[k].peekOutput();
    displayWanted = false;
}

void Engine::seedLfos (std::uint32_t seed) noexcept
{
    for (size_t k = 0; k < state.lfos.size(); ++k)
        state.lfos[k].seed (seed + (std::uint32_t) k);
}
} // namespace brantix
