#pragma once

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

    // Filters one frame in place; passes it unchanged before the first setup.
    void process (double& left, double& right) noexcept;

#if BZF_TWO_LANES
    // Both channels of one frame in the two lanes; the same before the first setup.
    __m128d processLanes (__m128d x) noexcept
    {
        if (! configured)
            return x;
        const __m128d y = _mm_sub_pd (
            _mm_sub_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (nb0), x), _mm_mul_pd (_mm_set1_pd (nb1), _mm_load_pd (&x1.left))),
                                    _mm_mul_pd (_mm_set1_pd (nb2), _mm_load_pd (&x2.left))),
                        _mm_mul_pd (_mm_set1_pd (na1), _mm_load_pd (&y1.left))),
            _mm_mul_pd (_mm_set1_pd (na2), _mm_load_pd (&y2.left)));
        x2 = x1;
        _mm_store_pd (&x1.left, x);
        y2 = y1;
        _mm_store_pd (&y1.left, y);
        return y;
    }
#endif

    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a0 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    // The last two inputs and outputs of each channel.
    Lanes x1 {}, x2 {}, y1 {}, y2 {};
    double lastSampleRate = -1.0;
    double lastFrequency = -1.0;
    double lastGainDb = -1.0;
    double lastBandwidth = -1.0;
    bool configured = false;

private:
    bool isCurrent (const Design& d) const noexcept;
    void remember (const Design& d) noexcept;
    void design (const Design& d, double cs, double alpha) noexcept;
    void normalise() noexcept;

    // The coefficients multiplied by 1 / a0, as process uses them.
    double nb0 = 0.0;
    double nb1 = 0.0;
    double nb2 = 0.0;
    double na1 = 0.0;
    double na2 = 0.0;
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
        const double y = nb0 * x + nb1 * (x1.*lane) + nb2 * (x2.*lane) - na1 * (y1.*lane) - na2 * (y2.*lane);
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
