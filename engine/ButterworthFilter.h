#pragma once

#include "engine/TwoLanes.h"

#include <array>
#include <cstdint>

// Stereo Butterworth highpass or lowpass of order 0 to 17: up to eight
// second-order sections (direct form II) plus an optional first-order section.
// Left and right share the coefficients and keep separate state. No allocation.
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
    double k = 0.0;
    double kSquared = 0.0;
    double numeratorMiddle = 2.0;
    std::array<double, maxSections> gain {};
    std::array<double, maxSections> feedback1 {};
    std::array<double, maxSections> feedback2 {};
    std::array<double, maxSections> wLeft {};
    std::array<double, maxSections> wRight {};
    std::array<double, maxSections> z1Left {};
    std::array<double, maxSections> z2Left {};
    std::array<double, maxSections> z1Right {};
    std::array<double, maxSections> z2Right {};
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

    // The section sines depend only on the number of sections.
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
    const __m128d middle = _mm_set1_pd (numeratorMiddle);
    for (std::uint32_t i = 0; i < sections; ++i)
    {
        const __m128d z1 = _mm_set_pd (z1Right[i], z1Left[i]);
        const __m128d z2 = _mm_set_pd (z2Right[i], z2Left[i]);
        const __m128d w = _mm_add_pd (_mm_add_pd (x, _mm_mul_pd (_mm_set1_pd (feedback1[i]), z1)),
                                      _mm_mul_pd (_mm_set1_pd (feedback2[i]), z2));
        x = _mm_mul_pd (_mm_add_pd (_mm_add_pd (w, _mm_mul_pd (middle, z1)), z2), _mm_set1_pd (gain[i]));
        _mm_storel_pd (&wLeft[i], w);
        _mm_storeh_pd (&wRight[i], w);
        _mm_storel_pd (&z2Left[i], z1);
        _mm_storeh_pd (&z2Right[i], z1);
        _mm_storel_pd (&z1Left[i], w);
        _mm_storeh_pd (&z1Right[i], w);
    }
    _mm_storel_pd (&l, x);
    _mm_storeh_pd (&r, x);
#else
    for (std::uint32_t i = 0; i < sections; ++i)
    {
        const double wl = l + feedback1[i] * z1Left[i] + feedback2[i] * z2Left[i];
        wLeft[i] = wl;
        l = (wl + numeratorMiddle * z1Left[i] + z2Left[i]) * gain[i];
        z2Left[i] = z1Left[i];
        z1Left[i] = wl;

        const double wr = r + feedback1[i] * z1Right[i] + feedback2[i] * z2Right[i];
        wRight[i] = wr;
        r = (wr + numeratorMiddle * z1Right[i] + z2Right[i]) * gain[i];
        z2Right[i] = z1Right[i];
        z1Right[i] = wr;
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
