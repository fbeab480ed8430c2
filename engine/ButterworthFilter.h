#pragma once

#include "engine/TwoLanes.h"

#include <array>
#include <cstdint>

namespace brantix
{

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
    // 1 / (1 + 2Rg + g^2), the solution of the section's implicit loop; the
    // same value in both lanes.
    std::array<Lanes, maxSections> damping {};
    std::array<Lanes, maxSections> normaliser {};

    // Each section's two integrator states.
    std::array<Lanes, maxSections> s1 {};
    std::array<Lanes, maxSections> s2 {};

    double firstGain = 0.0;
    double firstPole = 0.0;
    Lanes firstOut {};
    Lanes firstIn {};

private:
    template <bool highpass>
    void processAs (double& left, double& right) noexcept;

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
    if (isHighpass)
        processAs<true> (left, right);
    else
        processAs<false> (left, right);
}

template <bool highpass>
inline void ButterworthFilter::processAs (double& left, double& right) noexcept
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
        const __m128d state1 = _mm_load_pd (&s1[i].left);
        const __m128d state2 = _mm_load_pd (&s2[i].left);
        const __m128d hp = _mm_mul_pd (
            _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (_mm_load_pd (&damping[i].left), state1)), state2),
            _mm_load_pd (&normaliser[i].left));
        const __m128d v1 = _mm_mul_pd (g, hp);
        const __m128d bp = _mm_add_pd (v1, state1);
        const __m128d v2 = _mm_mul_pd (g, bp);
        const __m128d lp = _mm_add_pd (v2, state2);
        _mm_store_pd (&s1[i].left, _mm_add_pd (v1, bp));
        _mm_store_pd (&s2[i].left, _mm_add_pd (v2, lp));
        x = highpass ? hp : lp;
    }
    _mm_storel_pd (&l, x);
    _mm_storeh_pd (&r, x);
#else
    const auto section = [this] (double x, double& state1, double& state2, std::uint32_t i) noexcept
    {
        const double hp = (x - damping[i].left * state1 - state2) * normaliser[i].left;
        const double v1 = k * hp;
        const double bp = v1 + state1;
        state1 = v1 + bp;
        const double v2 = k * bp;
        const double lp = v2 + state2;
        state2 = v2 + lp;
        return highpass ? hp : lp;
    };
    for (std::uint32_t i = 0; i < sections; ++i)
    {
        l = section (l, s1[i].left, s2[i].left, i);
        r = section (r, s1[i].right, s2[i].right, i);
    }
#endif

    if (hasFirstOrder)
    {
        const double lowLeft = (l + firstIn.left) * firstGain + firstPole * firstOut.left;
        firstIn.left = l;
        firstOut.left = lowLeft;
        l = highpass ? l - lowLeft : lowLeft;

        const double lowRight = (r + firstIn.right) * firstGain + firstPole * firstOut.right;
        firstIn.right = r;
        firstOut.right = lowRight;
        r = highpass ? r - lowRight : lowRight;
    }

    left = l;
    right = r;
}
} // namespace brantix
