#pragma once

#include "engine/FastMath.h"
#include "engine/TwoLanes.h"

namespace brantix
{
// Stereo +20 dB peaking biquad (direct form I). The driver adds the boosted
// band (output minus input) back to the signal as resonance.
class ResonancePeak
{
public:
    ResonancePeak() noexcept = default;

    // What a design is made from: the rate, the peak's frequency (Hz) and its
    // bandwidth in octaves.
    struct Design
    {
        double sampleRate;
        double frequency;
        double bandwidth;
    };

    // Designs the peak. Skipped when the arguments equal those of the
    // current design. The history is kept across designs.
    void setup (double sampleRate, double frequency, double bandwidth) noexcept;

    // Designs two peaks at once (either may be null): their sines, cosines
    // and hyperbolic sines are computed together.
    static void setupTwo (ResonancePeak* first, const Design& a, ResonancePeak* second, const Design& b) noexcept;

    // The designs from their angles w0 = 2 pi frequency / rate and their
    // sines and cosines (first lane: `first`, second lane: `second`; either
    // may be null).
    static void designTwo (ResonancePeak* first, const Design& a, ResonancePeak* second, const Design& b, fast::Pair w0,
                           fast::Pair sn, fast::Pair cs) noexcept;

    // The arguments equal those of the current design.
    bool isCurrent (const Design& d) const noexcept;

    // Filters one frame in place; passes it unchanged before the first setup.
    void process (double& left, double& right) noexcept;

    // The coefficients divided by a0, in both lanes, as process uses them:
    // y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2. a1 equals b1 in every design.
    struct Gains
    {
        Lanes b0, b1, b2, a2;
    };
    const Gains& normalisedGains() const noexcept { return gains; }
    Gains gains {};

#if BZF_TWO_LANES
    // Both channels of one frame in the two lanes; the same before the first setup.
    __m128d processLanes (__m128d x) noexcept
    {
        if (! configured)
            return x;
        // The history's terms first: the frame's input reaches the output
        // through one multiplication and one addition.
        const __m128d y = _mm_add_pd (_mm_mul_pd (_mm_load_pd (&gains.b0.left), x), historyLanes());
        pushLanes (x, y);
        return y;
    }

    // The boosted band alone, (output - input) times `amount`, moving the
    // history on as processLanes does; 0 before the first setup. The input
    // reaches it through one multiplication and one addition.
    __m128d boostLanes (__m128d x, float amount) noexcept
    {
        if (! configured)
            return _mm_setzero_pd();
        const __m128d history = historyLanes();
        const __m128d b0 = _mm_load_pd (&gains.b0.left);
        pushLanes (x, _mm_add_pd (_mm_mul_pd (b0, x), history));
        const __m128d scale = _mm_set1_pd ((double) amount);
        const __m128d inputGain = _mm_mul_pd (_mm_sub_pd (b0, _mm_set1_pd (1.0)), scale);
        return _mm_add_pd (_mm_mul_pd (inputGain, x), _mm_mul_pd (history, scale));
    }
#endif

    // The last two inputs and outputs of each channel.
    Lanes x1 {}, x2 {}, y1 {}, y2 {};
    double lastSampleRate = -1.0;
    double lastFrequency = -1.0;
    double lastGainDb = -1.0;
    double lastBandwidth = -1.0;
    bool configured = false;

private:
#if BZF_TWO_LANES
    // The output's part that the last inputs and outputs make.
    __m128d historyLanes() const noexcept
    {
        return _mm_add_pd (_mm_sub_pd (_mm_mul_pd (_mm_load_pd (&gains.b2.left), _mm_load_pd (&x2.left)),
                                       _mm_mul_pd (_mm_load_pd (&gains.a2.left), _mm_load_pd (&y2.left))),
                           _mm_mul_pd (_mm_load_pd (&gains.b1.left), _mm_sub_pd (_mm_load_pd (&x1.left), _mm_load_pd (&y1.left))));
    }

    // The history moved on by one frame's input and output.
    void pushLanes (__m128d x, __m128d y) noexcept
    {
        x2 = x1;
        _mm_store_pd (&x1.left, x);
        y2 = y1;
        _mm_store_pd (&y1.left, y);
    }
#endif

    void remember (const Design& d) noexcept;
    void design (const Design& d, double cs, double alpha) noexcept;
    // Sets the gains from the coefficients; true when they are finite and stable.
    bool normalise (double b0, double b1, double b2, double a0, double a1, double a2) noexcept;
};

// Inline: the driver keeps the frame in registers through the whole chain.
inline void ResonancePeak::process (double& left, double& right) noexcept
{
#if BZF_TWO_LANES
    const __m128d y = processLanes (_mm_set_pd (right, left));
    _mm_storel_pd (&left, y);
    _mm_storeh_pd (&right, y);
#else
    if (! configured)
        return;
    const auto step = [this] (double x, double Lanes::*lane) noexcept
    {
        const double y = gains.b0.*lane * x
                       + ((gains.b2.*lane * (x2.*lane) - gains.a2.*lane * (y2.*lane)) + gains.b1.*lane * ((x1.*lane) - (y1.*lane)));
        x2.*lane = x1.*lane;
        x1.*lane = x;
        y2.*lane = y1.*lane;
        y1.*lane = y;
        return y;
    };
    left = step (left, &Lanes::left);
    right = step (right, &Lanes::right);
#endif
}
} // namespace brantix
