#pragma once

#include "engine/TwoLanes.h"

#include <array>
#include <cstdint>

// Stereo Butterworth highpass or lowpass of order 0 to 17: up to eight
// second-order sections plus an optional first-order section. Left and right
// share the coefficients and keep separate state. No allocation.
//
// Each second-order section is a topology-preserving state-variable filter
// (trapezoidal integrators). Its transfer function is the bilinear-transform
// Butterworth section, but its two states are integrator outputs that stay
// of the order of the signal at any cutoff, so a fast cutoff rise cannot
// release the huge internal values a direct form keeps at low cutoffs.
class ButterworthFilter
{
public:
    static constexpr std::uint32_t maxSections = 8;

    ButterworthFilter() noexcept = default;

    // Designs the cascade. Keeps the state of the sections that stay in use
    // and of the first-order section, so sweeps are click-free; sections that
    // drop out are cleared and restart from silence when they come back.
    void setup (double sampleRate, double frequency, std::uint32_t order, bool highpass) noexcept;

    // Filters one frame in place.
    void process (double& left, double& right) noexcept;

    bool isHighpass = false;
    std::uint32_t sections = 0;
    bool hasFirstOrder = false;
    double cutoff = 0.0;
    double k = 0.0;  // integrator gain g = tan (pi cutoff / rate)

    // Per section: 2R + g, where R is the section's damping, and
    // 1 / (1 + 2Rg + g^2), the solution of the section's implicit loop.
    std::array<double, maxSections> damping {};
    std::array<double, maxSections> normaliser {};
    std::array<double, maxSections> s1Left {};
    std::array<double, maxSections> s2Left {};
    std::array<double, maxSections> s1Right {};
    std::array<double, maxSections> s2Right {};

    double firstGain = 0.0;
    double firstPole = 0.0;
    double firstOutLeft = 0.0;
    double firstOutRight = 0.0;
    double firstInLeft = 0.0;
    double firstInRight = 0.0;

private:
    // What the current design was made from; a repeated set-up is skipped.
    bool designed = false;
    double designRate = 0.0;
    double designFrequency = 0.0;
    std::uint32_t designOrder = 0;

    // The section dampings depend only on the number of sections.
    std::uint32_t sinesSections = 0;
    std::array<double, maxSections> sectionSines {};
};

// Inline: the driver keeps the frame in registers through the whole chain.
inline void ButterworthFilter::process (double& left, double& right) noexcept
{
    double l = left;
    double r = right;

#if BZF_TWO_LANES
    // Both channels at once: the same operations in the same order, two lanes
    // wide, so each lane's result is the one-channel result bit for bit.
    __m128d x = _mm_set_pd (r, l);
    const __m128d g = _mm_set1_pd (k);
    for (std::uint32_t i = 0; i < sections; ++i)
    {
        const __m128d s1 = _mm_set_pd (s1Right[i], s1Left[i]);
        const __m128d s2 = _mm_set_pd (s2Right[i], s2Left[i]);
        const __m128d hp = _mm_mul_pd (_mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (_mm_set1_pd (damping[i]), s1)), s2),
                                       _mm_set1_pd (normaliser[i]));
        const __m128d v1 = _mm_mul_pd (g, hp);
        const __m128d bp = _mm_add_pd (v1, s1);
        const __m128d v2 = _mm_mul_pd (g, bp);
        const __m128d lp = _mm_add_pd (v2, s2);
        const __m128d n1 = _mm_add_pd (v1, bp);
        const __m128d n2 = _mm_add_pd (v2, lp);
        _mm_storel_pd (&s1Left[i], n1);
        _mm_storeh_pd (&s1Right[i], n1);
        _mm_storel_pd (&s2Left[i], n2);
        _mm_storeh_pd (&s2Right[i], n2);
        x = isHighpass ? hp : lp;
    }
    _mm_storel_pd (&l, x);
    _mm_storeh_pd (&r, x);
#else
    const auto section = [this] (double x, double& s1, double& s2, std::uint32_t i) noexcept
    {
        const double hp = (x - damping[i] * s1 - s2) * normaliser[i];
        const double v1 = k * hp;
        const double bp = v1 + s1;
        s1 = v1 + bp;
        const double v2 = k * bp;
        const double lp = v2 + s2;
        s2 = v2 + lp;
        return isHighpass ? hp : lp;
    };
    for (std::uint32_t i = 0; i < sections; ++i)
    {
        l = section (l, s1Left[i], s2Left[i], i);
        r = section (r, s1Right[i], s2Right[i], i);
    }
#endif

    if (hasFirstOrder)
    {
        const double lowLeft = (l + firstInLeft) * firstGain + firstPole * firstOutLeft;
        firstInLeft = l;
        firstOutLeft = lowLeft;
        l = isHighpass ? l - lowLeft : lowLeft;

        const double lowRight = (r + firstInRight) * firstGain + firstPole * firstOutRight;
        firstInRight = r;
        firstOutRight = lowRight;
        r = isHighpass ? r - lowRight : lowRight;
    }

    left = l;
    right = r;
}
