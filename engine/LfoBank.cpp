// The six LFOs: the pre-pass before the steps (wobble, tempo
// resynchronisation) and the main pass after them (advance, outputs into the
// modulation sums, rate modulation in a ring, new rates).

#include "engine/LfoBank.h"

#include "engine/ControlScales.h"
#include "engine/FastMathFloat.h"

#include <cmath>

namespace brantix
{
namespace
{
inline float fracf (float x) noexcept { return x - std::floor (x); }
inline double frac (double x) noexcept { return x - std::floor (x); }
inline float squared (float x) noexcept { return x * x; }

// A depth away from neutral by more than this makes the engine run every frame.
constexpr float neutralDepth = 0.01f;

inline bool isActiveDepth (float depth) noexcept
{
    return depth < -neutralDepth || depth > neutralDepth;
}

inline bool isWobbling (SyncType sync) noexcept
{
    return sync == SyncType::wobbly || sync == SyncType::drunk;
}

inline bool isBarLocked (LfoShape shape) noexcept
{
    return shape == LfoShape::barLocked || shape == LfoShape::barLockedFractal;
}

constexpr std::uint32_t allLfos = (1u << numLfos) - 1u;

// The four modulation sums side by side: each lane's product and sum are
// the scalar float operations, so the sums are the same bits.
struct FourSums
{
#if BZF_TWO_LANES
    __m128 v;
    static FourSums load (const float (&s)[4]) noexcept { return { _mm_loadu_ps (s) }; }
    void store (float (&s)[4]) const noexcept { _mm_storeu_ps (s, v); }
#else
    float v[4];
    static FourSums load (const float (&s)[4]) noexcept { return { { s[0], s[1], s[2], s[3] } }; }
    void store (float (&s)[4]) const noexcept
    {
        for (int t = 0; t < 4; ++t)
            s[t] = v[t];
    }
#endif
};

// out[i] = x[i] / d for i = 0 .. 3, each the scalar float division.
inline void divideFour (const float* x, float d, float* out) noexcept
{
#if BZF_TWO_LANES
    _mm_store_ps (out, _mm_div_ps (_mm_load_ps (x), _mm_set1_ps (d)));
#else
    for (int i = 0; i < 4; ++i)
        out[i] = x[i] / d;
#endif
}

// Four wobbles' steps: each phase plus its increment, back to 0 at 1.
inline void stepWobbles (float* phase, const float* increment) noexcept
{
#if BZF_TWO_LANES
    const __m128 p = _mm_add_ps (_mm_load_ps (phase), _mm_load_ps (increment));
    _mm_store_ps (phase, _mm_andnot_ps (_mm_cmpge_ps (p, _mm_set1_ps (1.0f)), p));
#else
    for (int k = 0; k < 4; ++k)
    {
        const float p = phase[k] + increment[k];
        phase[k] = p >= 1.0f ? 0.0f : p;
    }
#endif
}

// Four LFOs' rate exponents: the ring from the previous LFO (where on) and
// the wobble (where its amount is at least 0.01) make the factor, within
// 0.01..1.99 (NaN: 0.01), and 1 for the tempo; the exponent is
// speed factor^2 on the log scale. Each lane is the scalar arithmetic.
inline void rateExponents (const float* ringIn, const float* ringDepth, const float* ringOn, const float* wobblePhase,
                           const float* wobbleAmount, const float* tempoOn, const float* speed, float* exponent) noexcept
{
#if BZF_TWO_LANES
    const auto both = [] (float v) { return _mm_set1_ps (v); };
    const auto select = [] (__m128 mask, __m128 a, __m128 b) { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); };
    const __m128 one = both (1.0f);
    const __m128 ringTerm = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (_mm_load_ps (ringIn), _mm_load_ps (ringDepth)), both (0.5f)), one);
    __m128 factor = select (_mm_cmpneq_ps (_mm_load_ps (ringOn), _mm_setzero_ps()), _mm_mul_ps (ringTerm, ringTerm), one);

    // lfoTriangle: x < 0.5 ? 4 x - 1 : (0.75 - x) 4.
    const __m128 phase = _mm_load_ps (wobblePhase);
    const __m128 triangle = select (_mm_cmplt_ps (phase, both (0.5f)), _mm_sub_ps (_mm_mul_ps (both (4.0f), phase), one),
                                    _mm_mul_ps (_mm_sub_ps (both (0.75f), phase), both (4.0f)));
    const __m128 amount = _mm_load_ps (wobbleAmount);
    const __m128 wobbleTerm = _mm_add_ps (_mm_mul_ps (triangle, amount), one);
    factor = select (_mm_cmpge_ps (amount, both (0.01f)), _mm_mul_ps (factor, _mm_mul_ps (wobbleTerm, wobbleTerm)), factor);

    // max (f, 0.01) is f > 0.01 ? f : 0.01 (NaN gives 0.01); then min
    // (m, 1.99) is m < 1.99 ? m : 1.99.
    factor = _mm_min_ps (_mm_max_ps (factor, both (0.01f)), both (1.99f));
    factor = select (_mm_cmpneq_ps (_mm_load_ps (tempoOn), _mm_setzero_ps()), one, factor);
    _mm_store_ps (exponent, _mm_add_ps (_mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_load_ps (speed), factor), factor),
                                                    both (lfoRateLogScale)),
                                        both (lfoRateLogOffset)));
#else
    for (int k = 0; k < 4; ++k)
    {
        const float ring = squared (ringIn[k] * ringDepth[k] * 0.5f + 1.0f);
        float factor = ringOn[k] != 0.0f ? ring : 1.0f;
        const float wobble = squared (lfoTriangle (wobblePhase[k]) * wobbleAmount[k] + 1.0f);
        factor = wobbleAmount[k] >= 0.01f ? factor * wobble : factor;
        factor = factor > 0.01f ? (factor < 1.99f ? factor : 1.99f) : 0.01f;
        factor = tempoOn[k] != 0.0f ? 1.0f : factor;
        exponent[k] = speed[k] * factor * factor * lfoRateLogScale + lfoRateLogOffset;
    }
#endif
}

inline void addScaled (FourSums& sums, const float (&depths)[4], float out) noexcept
{
#if BZF_TWO_LANES
    sums.v = _mm_add_ps (sums.v, _mm_mul_ps (_mm_loadu_ps (depths), _mm_set1_ps (out)));
#else
    for (int t = 0; t < 4; ++t)
        sums.v[t] += depths[t] * out;
#endif
}
} // namespace

void LfoBank::configure (const std::array<EngineParameters::Lfo, numLfos>& values) noexcept
{
    anySteered = false;
    tempoLfos = 0;
    std::uint32_t unchanged = 0;  // bit k: LFO k's shape, speed and curve as they were
    for (size_t i = 0; i < (size_t) numLfos; ++i)
    {
        const auto& v = values[i];
        auto& s = settings[i];
        if (v.shape == s.shape && v.speed == s.speed && v.curve == s.curve)
            unchanged |= 1u << i;
        s.sync = v.sync;
        s.shape = v.shape;
        s.speed = v.speed;
        s.curve = v.curve;
        s.phaseOffset = v.phase;
        s.noteLength = v.noteLength;

        const float depths[] { v.toHpFreq, v.toLpFreq, v.toHpReso, v.toLpReso };
        s.depthsActive = false;
        s.depthsZero = true;
        for (size_t t = 0; t < 4; ++t)
        {
            s.depths[t] = depths[t];
            s.depthsActive = s.depthsActive || isActiveDepth (depths[t]);
            s.depthsZero = s.depthsZero && depths[t] == 0.0f;  // NaN is not zero
        }

        s.ringDepth = v.toNextLfo;
        s.ringActive = isActiveDepth (s.ringDepth);

        // "Wobbly", "Drunk" and "Tempo" steer the rate at every update; only
        // the first two wobble.
        anySteered = anySteered || steersRate (s.sync);
        if (s.sync == SyncType::tempo)
            tempoLfos |= 1u << i;
        if (! isWobbling (s.sync))
        {
            wobbles.increment[i] = 0.0f;
            wobbles.amount[i] = 0.0f;
        }

        if (s.curve != caches[i].curve)
        {
            caches[i].curve = s.curve;
            lfos[i].setCurvePower (1.0f / std::exp (s.curve * 1.7f));
        }
    }

    // Quiet: nothing but the phases moves.
    for (size_t i = 0; i < (size_t) numLfos; ++i)
    {
        auto& s = settings[i];
        const auto& previous = settings[(i + (size_t) numLfos - 1) % (size_t) numLfos];
        s.quiet = s.depthsZero && ! steersRate (s.sync) && ! previous.ringActive;
        if (! s.quiet)
            unchanged &= ~(1u << i);
    }

    // An LFO that stays quiet with the same shape, speed and curve still
    // only turns; the others show it again in the next pass.
    plainlyTurning &= unchanged;

    busyLfos = 0;
    anyDepthActive = false;
    for (size_t i = 0; i < (size_t) numLfos; ++i)
    {
        const auto& previous = settings[(i + (size_t) numLfos - 1) % (size_t) numLfos];
        rateLanes.ringDepth[i] = previous.ringDepth;
        rateLanes.ringOn[i] = previous.ringActive ? 1.0f : 0.0f;
        rateLanes.tempoOn[i] = settings[i].sync == SyncType::tempo ? 1.0f : 0.0f;
        rateLanes.speed[i] = settings[i].speed;

        if (! settings[i].quiet && ! isBarLocked (settings[i].shape))
            busyLfos |= 1u << i;
        anyDepthActive = anyDepthActive || settings[i].depthsActive;
    }
    busyReady = false;
}

void LfoBank::followTransport (bool noPosition, bool playsFromStart) noexcept
{
    const std::uint32_t which = (noPosition ? tempoLfos : 0u) | (playsFromStart ? allLfos & ~tempoLfos : 0u);
    if (which != 0)
        restart (which);
}

void LfoBank::restart (std::uint32_t which) noexcept
{
    for (int k = 0; k < numLfos; ++k)
        if ((which >> k) & 1u)
            lfos[(size_t) k].resetPhases();
}

void LfoBank::seed (std::uint32_t seed) noexcept
{
    for (size_t k = 0; k < lfos.size(); ++k)
        lfos[k].seed (seed + (std::uint32_t) k);
}

inline bool LfoBank::isSetupCurrent (size_t i, float sampleRate, float factor, float tempoRate) const noexcept
{
    // The same set-up inputs as last time leave an LFO as it is, unless the
    // host lock has written its increments since; the host-locked shapes
    // follow the position and always work. The inputs that move most often
    // are compared first.
    const auto& s = settings[i];
    const auto& cache = caches[i];
    return factor == cache.setupFactor && tempoRate == cache.setupTempoRate && cache.setupKnown
        && s.shape == cache.setupShape && s.speed == cache.setupSpeed && sampleRate == cache.setupSampleRate
        && lfos[i].rateIsKnown() && ! isBarLocked (s.shape);
}

void LfoBank::prePass (const LfoClock& clock) noexcept
{
    // Only the syncs that steer an LFO have work here; the wobble of the
    // others and every curve are set when the settings are read.
    if (! anySteered)
        return;

    for (int k = 0; k < numLfos; ++k)
    {
        const auto i = (size_t) k;
        auto& lfo = lfos[i];
        const auto& s = settings[i];

        if (isWobbling (s.sync))
        {
            const float detune = (float) (k ^ 55) * 0.001f;
            const float speed = s.speed;
            auto& cache = caches[i];
            const double rate = clock.frameRate;
            if (! cache.wobbleKnown || s.sync != cache.wobbleSync || speed != cache.wobbleSpeed || rate != cache.wobbleRate)
            {
                cache.wobbleKnown = true;
                cache.wobbleSync = s.sync;
                cache.wobbleSpeed = speed;
                cache.wobbleRate = rate;
                cache.wobbleIncrement = s.sync == SyncType::wobbly
                    ? (float) (std::exp ((detune + 0.2297f) * speed * 5.7037826f - 4.6051702f) / rate)
                    : (float) (std::exp ((detune + 0.3297f) * speed * 5.857933f - 4.6051702f) / rate);
            }
            wobbles.increment[i] = cache.wobbleIncrement;
            wobbles.amount[i] = s.sync == SyncType::wobbly ? 0.01f : 0.12f;
        }
        else if (s.sync == SyncType::tempo)
        {
            // Follow the host position; jump only when the phase has
            // drifted noticeably (after a loop or a locate).
            const float length = s.noteLength;
            const float target = (float) frac (clock.position / length + 0.5 - (double) s.phaseOffset);
            float drift = fracf (lfo.currentPhase() - target);
            if (drift >= 0.5f)
                drift = 1.0f - drift;
            if (drift >= 0.01f / length)
                lfo.jumpTo (target);
        }
    }
}

bool LfoBank::run (float (&sums)[4], const LfoClock& clock) noexcept
{
    // Every LFO quiet and only turning: nothing but their phases moves.
    if (plainlyTurning == allLfos && (float) clock.frameRate == plainFrameRate)
    {
        for (auto& lfo : lfos)
            lfo.advancePhases();
        lastOutputKnown = false;
        return false;
    }
    const auto sampleRate = (float) clock.frameRate;
    if (busyReady && (plainlyTurning | busyLfos) == allLfos && sampleRate == busyFrameRate
        && (plainlyTurning == 0 || sampleRate == plainFrameRate))
        return runBusy (sums, clock);
    return runEach (sums, clock);
}

bool LfoBank::runEach (float (&sums)[4], const LfoClock& clock) noexcept
{
    const auto sampleRate = (float) clock.frameRate;
    if (! (sampleRate == plainFrameRate))
        plainlyTurning = 0;

    // Set-ups the busy passes skipped: their caches no longer hold.
    if (busyRan)
    {
        busyRan = false;
        for (auto& cache : caches)
            cache.setupKnown = false;
    }

    bool active = false;

    // This pass's output of the previous LFO and the shape it had then: its
    // output for the ring is the same value unless its set-up changed the
    // shape. Unknown: its output was not computed.
    float previousOutput = 0.0f;
    bool previousKnown = false;
    LfoShape previousShape = LfoShape::sine;

    for (int k = 0; k < numLfos; ++k)
    {
        const auto i = (size_t) k;
        auto& lfo = lfos[i];
        const auto& s = settings[i];

        // A quiet LFO that only turns: the step below, its phases alone.
        if (((plainlyTurning >> k) & 1u) != 0)
        {
            lfo.advancePhases();
            previousKnown = false;
            if (k == numLfos - 1)
                lastOutputKnown = false;
            continue;
        }

        // A quiet LFO's wobble increment is 0 and its phase below 1 (or NaN):
        // the step would leave it as it is.
        if (! s.quiet)
        {
            wobbles.phase[i] += wobbles.increment[i];
            if (wobbles.phase[i] >= 1.0f)
                wobbles.phase[i] = 0.0f;
        }

        lfo.advance();

        // A quiet LFO (no depth, no wobble, no tempo, no ring into it) whose
        // set-up is current: nothing below would change anything.
        if (s.quiet && lfo.outputIsSkippable() && isSetupCurrent (i, sampleRate, 1.0f, 0.0f))
        {
            if (lfo.turnsPlainly())
            {
                plainlyTurning |= 1u << k;
                plainFrameRate = sampleRate;
            }
            previousKnown = false;
            if (k == numLfos - 1)
                lastOutputKnown = false;
            continue;
        }

        // With every depth exactly 0 the output adds exact zeros to the sums
        // (which are never -0), so it need not be computed unless it has a
        // side effect or might not be a number.
        float out = 0.0f;
        bool outKnown = false;
        const LfoShape outputShape = lfo.currentShape();
        if (! s.depthsZero || ! lfo.outputIsSkippable())
        {
            out = lfo.getOutput();
            outKnown = true;
            for (int t = 0; t < 4; ++t)
                sums[t] += s.depths[t] * out;
        }
        if (k == numLfos - 1)
        {
            lastOutputKnown = outKnown;
            lastInputs = lfo.outputInputs();
            lastOutput = out;
        }
        if (s.depthsActive)
            active = true;

        // The previous LFO in the ring modulates this one's rate.
        const auto previous = (size_t) (k == 0 ? numLfos - 1 : k - 1);
        const auto& previousSettings = settings[previous];
        float factor = 1.0f;
        if (previousSettings.ringActive)
        {
            float previousLfo;
            if (k > 0 ? previousKnown && lfos[previous].currentShape() == previousShape
                      : lastOutputKnown && lfos[previous].outputInputs() == lastInputs)
                previousLfo = k > 0 ? previousOutput : lastOutput;
            else
                previousLfo = lfos[previous].getOutput();
            factor = squared (previousLfo * previousSettings.ringDepth * 0.5f + 1.0f);
        }

        // "Wobbly" (amount 0.01) wobbles gently, "Drunk" (0.12) clearly.
        if (wobbles.amount[i] >= 0.01f)
            factor *= squared (lfoTriangle (wobbles.phase[i]) * wobbles.amount[i] + 1.0f);

        factor = factor > 0.01f ? (factor < 1.99f ? factor : 1.99f) : 0.01f;

        float tempoRate = 0.0f;
        if (s.sync == SyncType::tempo)
        {
            tempoRate = (float) (clock.tempo / (double) s.noteLength / 60.0);
            factor = 1.0f;
        }

        if (! isSetupCurrent (i, sampleRate, factor, tempoRate))
            setup (i, sampleRate, factor, tempoRate, clock);

        previousOutput = out;
        previousKnown = outKnown;
        previousShape = outputShape;
    }

    // Every LFO set up, at this frame rate.
    busyReady = sampleRate > 0.0f;
    busyFrameRate = sampleRate;
    return active;
}

bool LfoBank::runBusy (float (&sums)[4], const LfoClock& clock) noexcept
{
    const auto sampleRate = (float) clock.frameRate;
    busyRan = true;

    // The ring into the first LFO takes the last one's output as it stands
    // before this pass moves it.
    float ringIntoFirst = 0.0f;
    if (settings[numLfos - 1].ringActive)
        ringIntoFirst = lastOutputKnown && lfos[numLfos - 1].outputInputs() == lastInputs ? lastOutput
                                                                                             : lfos[numLfos - 1].getOutput();

    // Every wobble's step at once: the quiet LFOs' (which runEach leaves
    // alone) add 0 to a phase below 1 and so stay as they are.
    for (int k = 0; k < lanes; k += 4)
        stepWobbles (wobbles.phase + k, wobbles.increment + k);

    // Every output, with its curve's power arguments (x = 1, y = 1 where
    // none is taken).
    alignas (16) float out[numLfos];
    alignas (16) float x[numLfos];
    alignas (16) float y[numLfos];
    std::uint32_t bends = 0;  // bit k: LFO k's output is curved
    for (int k = 0; k < numLfos; ++k)
    {
        const auto i = (size_t) k;
        auto& lfo = lfos[i];
        x[i] = y[i] = 1.0f;
        out[i] = 0.0f;
        if (((plainlyTurning >> k) & 1u) != 0)
        {
            lfo.advancePhases();
            if (settings[i].ringActive)
                out[i] = lfo.getOutput();  // for the next LFO's rate
            continue;
        }

        lfo.advance();
        out[i] = lfo.rawValue();
        if (lfo.curveArguments (out[i], x[i], y[i]))
            bends |= 1u << k;
    }

    for (int k = 0; k < numLfos; k += 2)
        if (((bends >> k) & 3u) != 0)
        {
            alignas (8) float powered[2];
            fastf::powTwo (x + k, y + k, powered);
            for (int j = k; j < k + 2; ++j)
                if (((bends >> j) & 1u) != 0)
                    out[j] = lfos[(size_t) j].curveResult (powered[j - k]);
        }

    // The outputs into the sums.
    FourSums modulation = FourSums::load (sums);
    for (int k = 0; k < numLfos; ++k)
    {
        const auto i = (size_t) k;
        if (((plainlyTurning >> k) & 1u) == 0 && (! settings[i].depthsZero || ! lfos[i].outputIsSkippable()))
            addScaled (modulation, settings[i].depths, out[i]);
    }
    modulation.store (sums);

    // The ring and the wobble into every rate, four LFOs side by side (the
    // plainly turning LFOs' lanes are not used).
    alignas (16) float ringIn[lanes] {};
    ringIn[0] = ringIntoFirst;
    for (int k = 1; k < numLfos; ++k)
        ringIn[k] = out[k - 1];
    alignas (16) float exponent[lanes];
    for (int k = 0; k < lanes; k += 4)
        rateExponents (ringIn + k, rateLanes.ringDepth + k, rateLanes.ringOn + k, wobbles.phase + k,
                       wobbles.amount + k, rateLanes.tempoOn + k, rateLanes.speed + k, exponent + k);

    float tempoRates[lanes] {};
    for (int k = 0; k < numLfos; ++k)
        if (((plainlyTurning >> k) & 1u) == 0 && settings[(size_t) k].sync == SyncType::tempo)
            tempoRates[k] = (float) (clock.tempo / (double) settings[(size_t) k].noteLength / 60.0);

    alignas (16) float freeRates[lanes] {};
    for (int k = 0; k < numLfos; k += 2)
        fastf::expTwo (exponent + k, freeRates + k);

    // Every rate, and its first increment: the divisions four at a time.
    alignas (16) float rates[lanes];
    alignas (16) float firstIncrements[lanes];
    for (int k = 0; k < lanes; ++k)
    {
        const auto i = (size_t) k;
        rates[i] = k < numLfos && tempoRates[i] != 0.0f && ! std::isnan (tempoRates[i]) ? tempoRates[i] : freeRates[i];
    }
    divideFour (rates, sampleRate, firstIncrements);
    divideFour (rates + 4, sampleRate, firstIncrements + 4);

    for (int k = 0; k < numLfos; ++k)
    {
        const auto i = (size_t) k;
        if (((busyLfos >> k) & 1u) != 0)
            lfos[i].retune (sampleRate, rates[i], firstIncrements[i]);
    }

    // The last LFO's output and what it came from, for the next pass's ring.
    lastOutputKnown = ((busyLfos >> (numLfos - 1)) & 1u) != 0;
    if (lastOutputKnown)
    {
        lastInputs = lfos[numLfos - 1].outputInputs();
        lastOutput = out[numLfos - 1];
    }
    return anyDepthActive;
}

void LfoBank::setup (size_t i, float sampleRate, float factor, float tempoRate, const LfoClock& clock) noexcept
{
    auto& lfo = lfos[i];
    auto& cache = caches[i];
    const auto& s = settings[i];

    // The inputs, so that the pass can tell when a set-up would change nothing.
    cache.setupKnown = true;
    cache.setupShape = s.shape;
    cache.setupSampleRate = sampleRate;
    cache.setupFactor = factor;
    cache.setupTempoRate = tempoRate;
    cache.setupSpeed = s.speed;

    float rate = tempoRate;
    if (rate == 0.0f || std::isnan (rate))
    {
        if (s.speed != cache.speed || factor != cache.factor)
        {
            cache.speed = s.speed;
            cache.factor = factor;
            cache.freeRate = std::exp (s.speed * factor * factor * lfoRateLogScale + lfoRateLogOffset);
        }
        rate = cache.freeRate;
    }

    switch (s.shape)
    {
        case LfoShape::barLocked:
            lfo.setRate (s.shape, sampleRate, 0.0f);
            lockToHost (sampleRate, 1.0f, clock);
            break;
        case LfoShape::barLockedFractal:
            lfo.setRate (s.shape, sampleRate, 0.0f);
            lockToHost (sampleRate, 16.0f, clock);
            break;
        default:
            lfo.setRate (s.shape, sampleRate, rate);
            break;
    }
}

void LfoBank::lockToHost (float sampleRate, float multiplier, const LfoClock& clock) noexcept
{
    if (! clock.hostAvailable)
        return;
    plainlyTurning = 0;

    const double bar = (double) clock.numerator / (double) clock.denominator;

    for (size_t k = 0; k < lfos.size(); ++k)
    {
        const float length = multiplier * settings[k].noteLength;
        const double fraction = frac (clock.position / bar / (double) length);
        const float framesPerCycle = sampleRate * 60.0f * (float) bar * length / (float) clock.tempo;
        lfos[k].lockToHost (fraction > 0.0 && fraction < 1.0, (float) fraction,
                            framesPerCycle != 0.0f ? 1.0f / framesPerCycle : 0.0f);
    }
}
} // namespace brantix
