// The engine's control update: what runs before a frame when the schedule
// calls for it. The frame loop itself is inline in the header.

#include "engine/Engine.h"

#include "engine/ControlScales.h"
#include "engine/SlopeDesign.h"

#include <cmath>

namespace brantix
{
namespace
{
// Glide times toward new targets: short while modulation moves them, longer
// for a knob or automation step.
constexpr float modulatedGlideSeconds = 0.004f;
constexpr float settledGlideSeconds = 0.02f;

// The glides count as arrived this close to their targets.
constexpr float freqArrivedDistance = 0.0002f;
constexpr float resoArrivedDistance = 0.0003f;

// Frames shown as recent by the step lamps: a fifth of a second.
constexpr float lampSeconds = 0.2f;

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

void Engine::beginBlock (const BlockContext& context, int numFrames) noexcept
{
    oversampling.store (context.oversampling > 0 ? context.oversampling : 1);
    blockHostRate = context.hostRate;
    const double rate = isPlausibleRate (context.hostRate) ? context.hostRate : engineSampleRate.load();

    // Hosts report their position once per block; the transport carries it
    // on frame by frame.
    framesIntoBlock = 0;
    const auto& report = context.transport;
    transport.beginBlock (numFrames, report.answered, report.playing, report.bpm, report.ppq, report.numerator,
                          report.denominator, (double) oversampling.load() * rate);
}

bool Engine::glideTargetMoved() noexcept
{
    if (parameters != nullptr)
        parameters->readGlideTargets (values);
    return moved (values.hpFreq, watchedTargets[0]) || moved (values.lpFreq, watchedTargets[1])
        || moved (values.hpReso, watchedTargets[2]) || moved (values.lpReso, watchedTargets[3]);
}

void Engine::updateEngine (bool periodic) noexcept
{
    // Implausible host rates keep the last good one.
    if (isPlausibleRate (blockHostRate))
        engineSampleRate.store (blockHostRate);
    controlRate = (double) oversampling.load() * engineSampleRate.load();

    // Every setting is read again after a change and at every periodic
    // refresh, which also catches writes nobody announced.
    if (periodic)
    {
        settingsChanged.store (true, std::memory_order_release);
        glideWritten.store (true, std::memory_order_release);
    }
    const bool all = periodic
                  || (settingsChanged.load (std::memory_order_relaxed)
                      && settingsChanged.exchange (false, std::memory_order_acquire));

    if (parameters != nullptr)
    {
        if (all)
            parameters->readAll (values, periodic);
        else
            parameters->readGlideTargets (values);
    }

    if (updateControls (all))
        requestRefresh();
}

bool Engine::updateControls (bool all) noexcept
{
    ++updates;

    if (lfoRestarts.load (std::memory_order_relaxed) != 0)
        lfos.restart (lfoRestarts.exchange (0, std::memory_order_relaxed));

    if (all)
    {
        lfos.configure (values.lfos);
        steps.configure (values.seqOffset, values.stepToHpFreq, values.stepToLpFreq);
    }

    // Host transport at this frame. Tempo-locked LFOs stand at their start
    // while the host reports no position or sits exactly at 0; the others
    // run whenever audio runs, and start again when the transport plays from
    // the song's start, so renders of a song always begin alike.
    LfoClock clock;
    clock.frameRate = controlRate;
    clock.hostAvailable = transport.available;
    clock.position = transport.positionAt (framesIntoBlock);
    clock.tempo = transport.available ? transport.tempo : 0.0;
    clock.numerator = transport.timeSigNumerator;
    clock.denominator = transport.timeSigDenominator;
    const bool noPosition = ! transport.available || clock.position == 0.0;
    const bool playsFromStart = transport.isPlaying() && clock.position == 0.0;
    lfos.followTransport (noPosition, playsFromStart);

    // LFO sync and tempo resynchronisation.
    lfos.prePass (clock);

    // Slopes and filter type: they change only with the other settings, and a
    // switch held back by a running fade is tried again until it applies.
    if (all || path.switchWaiting())
        path.select (values.filterType, decodeSlope (values.hpSlope), decodeSlope (values.lpSlope), controlRate);

    // The steps start the frequency sums; the LFOs add to all four.
    const auto stepSums = steps.run (clock.position);
    if (steps.activePattern() != shownSteps.load())
        shownSteps = steps.activePattern();
    bool modulationActive = steps.anyUsed();
    // Stored whole: the glides read the four sums as one vector, and a vector
    // read of smaller stores waits for them to reach the cache.
    alignas (16) float sums[4];
#if BZF_GLIDE_LANES
    _mm_store_ps (sums, _mm_setr_ps (stepSums.hp, stepSums.lp, 0.0f, 0.0f));
#else
    sums[0] = stepSums.hp;
    sums[1] = stepSums.lp;
    sums[2] = sums[3] = 0.0f;
#endif
    if (lfos.run (sums, clock))
        modulationActive = true;

    glides.retarget ({ values.hpFreq + sums[0] * freqModulationScale, values.lpFreq + sums[1] * freqModulationScale,
                       values.hpReso + sums[2] * resoModulationScale, values.lpReso + sums[3] * resoModulationScale },
                     modulationActive ? modulatedGlideSeconds : settledGlideSeconds, (float) controlRate);
    if (glidesStartAtTargets.load())
    {
        glidesStartAtTargets.store (false);
        glides.jumpToTargets();
    }

    // The filters of the type in use. The ladder takes the raw resonance as
    // its drive; the resonance glides then stand still.
    const bool ladders = path.type() == FilterType::grungeLadder;
    glides.advance (! ladders);

    // Frequencies, 5 Hz .. 40 kHz.
    const float hpHz = cutoffHz (glides.current (Glides::hpFreq));
    const float lpHz = cutoffHz (glides.current (Glides::lpFreq));

    if (ladders)
        path.designLadders (controlRate, hpHz, lpHz, values.hpReso, values.lpReso);
    else
        path.designButterworth (controlRate, hpHz, lpHz, glides.current (Glides::hpReso), glides.current (Glides::lpReso));

    if (displayWanted.load())
        publishDisplay();

    // Keep updating every frame while anything still moves.
    return modulationActive || path.switchWaiting() || ! glides.arrived (freqArrivedDistance, resoArrivedDistance);
}

void Engine::requestLfoRestart (int index) noexcept
{
    if (index >= 0 && index < numLfos)
        lfoRestarts.fetch_or (1u << index, std::memory_order_relaxed);
    requestRefresh();
}

EngineDisplay Engine::display() const noexcept
{
    EngineDisplay shown;
    for (size_t k = 0; k < (size_t) numLfos; ++k)
        shown.lfoOutputs[k] = shownLfoOutputs[k];

    // The lamps show steps that were active within the last fifth of a second
    // of processing since the last refresh request.
    const bool recent = (double) samplesSinceReset.load()
                        < (double) oversampling.load() * engineSampleRate.load() * (double) lampSeconds;
    const int lit = shownSteps.load();
    for (size_t j = 0; j < (size_t) numSteps; ++j)
        shown.stepLamps[j] = recent && ((lit >> j) & 1) != 0;

    shown.busy = refreshRequested.load();
    displayWanted = true;
    return shown;
}

void Engine::publishDisplay() noexcept
{
    // The display read never moves an LFO's smoothing target: looking at the
    // LFOs does not change what they do to the sound.
    for (int k = 0; k < numLfos; ++k)
        shownLfoOutputs[(size_t) k] = lfos.shownOutput (k);
    displayWanted = false;
}
} // namespace brantix
