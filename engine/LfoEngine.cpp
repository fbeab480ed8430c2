// The six LFOs: the pre-pass before the sequencer (sync decoding, tempo
// resynchronisation, curve) and the main pass after it (advance, outputs into
// the filter sums, rate modulation in a ring, new rates).

#include "engine/Engine.h"

#include <cmath>

namespace brantix
{
namespace
{
inline float fracf (float x) noexcept { return x - std::floor (x); }
inline double frac (double x) noexcept { return x - std::floor (x); }
inline float squared (float x) noexcept { return x * x; }

// A phase that passed the end of the cycle, back by one cycle.
inline float wrapped (float phase) noexcept { return phase >= 1.0f ? phase - 1.0f : phase; }

// v limited to lo..hi; NaN stays NaN.
inline double limit (double lo, double hi, double v) noexcept { return v < lo ? lo : (hi < v ? hi : v); }

constexpr int syncWobbly = (int) SyncType::wobbly;
constexpr int syncDrunk = (int) SyncType::drunk;
constexpr int syncTempo = (int) SyncType::tempo;

// The same set-up inputs as last time leave an LFO as it is, unless the host
// lock has written its increments since; the host-locked shapes follow the
// position and always work.
inline bool isSetupCurrent (const Lfo& lfo, const EngineState::LfoSettings& settings,
                            const EngineState::LfoCache& cache, float sampleRate, float factor,
                            float tempoRate) noexcept
{
    // The inputs that move most often first.
    const int shape = settings.shape;
    return factor == cache.setupFactor && tempoRate == cache.setupTempoRate && shape == cache.setupShape
        && settings.speed == cache.setupSpeed && sampleRate == cache.setupSampleRate && lfo.rateIsKnown()
        && shape != (int) LfoShape::barLocked && shape != (int) LfoShape::barLockedFractal;
}
} // namespace

void Engine::runLfoPrePass() noexcept
{
    // Only the syncs that steer an LFO have work here; the wobble of the
    // others and every curve are set when the settings are read.
    if (! state.anyLfoSteered)
        return;

    for (int k = 0; k < numLfos; ++k)
    {
        auto& lfo = state.lfos[(size_t) k];
        const auto i = (size_t) k;
        const auto& settings = state.lfoSettings[i];
        const int sync = settings.sync;

        if (sync == syncWobbly || sync == syncDrunk)
        {
            const float detune = (float) (k ^ 55) * 0.001f;
            const float speed = settings.speed;
            auto& cache = state.lfoCache[i];
            if (sync != cache.wobbleSync || speed != cache.wobbleSpeed || controlRate != cache.wobbleRate)
            {
                cache.wobbleSync = sync;
                cache.wobbleSpeed = speed;
                cache.wobbleRate = controlRate;
                cache.wobbleIncrement = sync == syncWobbly
                    ? (float) (std::exp ((detune + 0.2297f) * speed * 5.7037826f - 4.6051702f) / controlRate)
                    : (float) (std::exp ((detune + 0.3297f) * speed * 5.857933f - 4.6051702f) / controlRate);
            }
            state.wobbleIncrement[i] = cache.wobbleIncrement;
            state.wobbleAmount[i] = sync == syncWobbly ? 0.01f : 0.12f;
        }
        else if (sync == syncTempo)
        {
            // Follow the host position; jump only when the phase has
            // drifted noticeably (after a loop or a locate).
            const float length = settings.noteLength;
            const float target = (float) frac (state.hostPosition / length + 0.5 - (double) settings.phaseOffset);
            float drift = fracf (lfo.phase - target);
            if (drift >= 0.5f)
                drift = 1.0f - drift;
            if (drift >= 0.01f / length)
            {
                lfo.lockPhase = target;
                lfo.phase = target;
                lfo.phase2 = target;
                lfo.phase3 = target;
                lfo.walkValue = 0.0f;
            }
        }
    }
}

void Engine::runLfoPass (float (&sums)[4]) noexcept
{
    // This pass's output of the previous LFO and the shape it had then: its
    // output for the ring is the same value unless its set-up changed the
    // shape. -1: its output was not computed.
    float previousOutput = 0.0f;
    std::int32_t previousShape = -1;

    for (int k = 0; k < numLfos; ++k)
    {
        auto& lfo = state.lfos[(size_t) k];
        const auto i = (size_t) k;
        const auto& settings = state.lfoSettings[i];

        // A quiet LFO's wobble increment is 0 and its phase below 1 (or NaN):
        // the step would leave it as it is.
        if (! settings.quiet)
        {
            state.wobblePhase[i] += state.wobbleIncrement[i];
            if (state.wobblePhase[i] >= 1.0f)
                state.wobblePhase[i] = 0.0f;
        }

        lfo.outputSmoother.advance();

        // The phases are worked on in locals and stored once.
        const float increment = lfo.increment;
        float phase = lfo.phase + increment;
        float phase2 = lfo.phase2 + lfo.increment2;
        float phase3 = lfo.phase3 + lfo.increment3;
        float lockPhase = lfo.lockPhase;

        const int shape = lfo.shape;
        if (shape == (int) LfoShape::brownian)
        {
            const double x = lfo.walkDistribution (lfo.randomEngine);
            lfo.walkValue = (float) limit (-1.0, 1.0, (double) lfo.walkValue + (double) lfo.walkStep * x);
            lockPhase += increment;
        }

        // Host-locked shapes glide toward the host's phase, the short way round.
        if (lfo.hostLocked && (shape == (int) LfoShape::barLocked || shape == (int) LfoShape::barLockedFractal))
        {
            float distance = std::abs (lockPhase - phase);
            if (distance >= 0.5f)
                distance = -distance;
            if (phase < lockPhase)
            {
                phase += distance * increment;
                if (phase > lockPhase)
                    phase = lockPhase;
            }
            else if (phase > lockPhase)
            {
                phase -= distance * increment;
                if (phase < lockPhase)
                    phase = lockPhase;
            }
        }

        phase = wrapped (phase);
        phase2 = wrapped (phase2);
        phase3 = wrapped (phase3);
        lockPhase = wrapped (lockPhase);

        lfo.phase = phase;
        lfo.phase2 = phase2;
        lfo.phase3 = phase3;
        lfo.lockPhase = lockPhase;

        // A quiet LFO (no depth, no wobble, no tempo, no ring into it) whose
        // set-up is current: nothing below would change anything.
        if (settings.quiet && lfo.outputIsSkippable (shape, phase, phase2, phase3)
            && isSetupCurrent (lfo, settings, state.lfoCache[i], (float) controlRate, 1.0f, 0.0f))
        {
            previousShape = -1;
            if (k == numLfos - 1)
                state.lastLfoOutputKnown = false;
            continue;
        }

        // With every depth exactly 0 the output adds exact zeros to the sums
        // (which are never -0), so it need not be computed unless it has a
        // side effect or might not be a number.
        float out = 0.0f;
        std::int32_t outputShape = -1;
        if (! settings.depthsZero || ! lfo.outputIsSkippable (shape, phase, phase2, phase3))
        {
            out = lfo.getOutput();
            outputShape = lfo.shape;
            for (int t = 0; t < 4; ++t)
                sums[t] += settings.depths[t] * out;
        }
        if (k == numLfos - 1)
        {
            state.lastLfoOutputKnown = outputShape >= 0;
            state.lastLfoInputs = lfo.outputInputs();
            state.lastLfoOutput = out;
        }
        if (settings.depthsActive)
            state.modulationActive = true;

        // The previous LFO in the ring modulates this one's rate.
        const auto previous = (size_t) (k == 0 ? numLfos - 1 : k - 1);
        const auto& previousSettings = state.lfoSettings[previous];
        float factor = 1.0f;
        if (previousSettings.ringActive)
        {
            float previousLfo;
            if (k > 0 ? state.lfos[previous].shape == previousShape
                      : state.lastLfoOutputKnown && state.lfos[previous].outputInputs() == state.lastLfoInputs)
                previousLfo = k > 0 ? previousOutput : state.lastLfoOutput;
            else
                previousLfo = state.lfos[previous].getOutput();
            factor = squared (previousLfo * previousSettings.ringDepth * 0.5f + 1.0f);
        }

        // "Wobbly" (amount 0.01) wobbles gently, "Drunk" (0.12) clearly.
        if (state.wobbleAmount[i] >= 0.01f)
            factor *= squared (lfoTriangle (state.wobblePhase[i]) * state.wobbleAmount[i] + 1.0f);

        factor = factor > 0.01f ? (factor < 1.99f ? factor : 1.99f) : 0.01f;

        float tempoRate = 0.0f;
        if (settings.sync == syncTempo)
        {
            tempoRate = (float) (state.hostTempo / (double) settings.noteLength / 60.0);
            factor = 1.0f;
        }

        if (! isSetupCurrent (lfo, settings, state.lfoCache[i], (float) controlRate, factor, tempoRate))
            setupLfo (k, (float) controlRate, factor, tempoRate);

        previousOutput = out;
        previousShape = outputShape;
    }
}

void Engine::setupLfo (int index, float sampleRate, float factor, float tempoRate) noexcept
{
    const auto i = (size_t) index;
    auto& lfo = state.lfos[i];
    auto& cache = state.lfoCache[i];

    // The inputs, so that the pass can tell when a set-up would change nothing.
    const int shapeIndex = state.lfoSettings[i].shape;
    cache.setupShape = shapeIndex;
    cache.setupSampleRate = sampleRate;
    cache.setupFactor = factor;
    cache.setupTempoRate = tempoRate;
    cache.setupSpeed = state.lfoSettings[i].speed;

    float rate = tempoRate;
    if (rate == 0.0f || std::isnan (rate))
    {
        const float speed = state.lfoSettings[i].speed;
        if (speed != cache.speed || factor != cache.factor)
        {
            cache.speed = speed;
            cache.factor = factor;
            cache.freeRate = std::exp (speed * factor * factor * 6.9077554f - 3.912023f);
        }
        rate = cache.freeRate;
    }

    lfo.depth = 1.0f;

    switch (const int shape = shapeIndex)
    {
        case 1: case 2: case 3: case 4: case 5:
            lfo.setRate (shape, sampleRate, rate);
            break;
        case 6:
            lfo.setRate (6, sampleRate, 0.0f);
            lockLfosToHost (sampleRate, 1.0f);
            break;
        case 7:
            lfo.setRate (7, sampleRate, 0.0f);
            lockLfosToHost (sampleRate, 16.0f);
            break;
        default:
            lfo.setRate (0, sampleRate, rate);
            break;
    }
}

void Engine::lockLfosToHost (float sampleRate, float multiplier) noexcept
{
    if (! state.transport.available)
        return;

    const double bar = (double) state.transport.timeSigNumerator / (double) state.transport.timeSigDenominator;

    for (int k = 0; k < numLfos; ++k)
    {
        auto& lfo = state.lfos[(size_t) k];
        const float length = multiplier * state.lfoSettings[(size_t) k].noteLength;

        const double cycles = state.hostPosition / bar / (double) length;
        const double fraction = frac (cycles);
        if (fraction > 0.0 && fraction < 1.0)
        {
            lfo.lockPhase = (float) fraction;
            lfo.hostLocked = true;
        }

        const float framesPerCycle = sampleRate * 60.0f * (float) bar * length / (float) state.hostTempo;
        const float increment = framesPerCycle != 0.0f ? 1.0f / framesPerCycle : 0.0f;
        lfo.increment = increment;
        lfo.increment2 = increment * 0.5f;
        lfo.increment3 = increment * 2.0f;
        lfo.forgetRate();
    }
}
} // namespace brantix
