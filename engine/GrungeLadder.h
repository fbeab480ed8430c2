#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/TwoLanes.h"

namespace brantix
{
// Stereo cascade of up to eight one-pole stages whose coefficient falls as the
// signal moves fast: a slew-limited, distorting highpass or lowpass. No
// resonance feedback. No allocation.
class GrungeLadder
{
public:
    static constexpr std::uint32_t maxStages = 8;

    GrungeLadder() noexcept = default;

    // drive is 0..1; the nonlinearity grows with its fourth power. Stage state
    // is never reset: stages that drop out resume from their state when the
    // order grows again.
    void setup (double sampleRate, double frequency, std::uint32_t stageCount, bool highpass, double driveAmount) noexcept;

    // Filters one frame in place.
    void process (double& left, double& right) noexcept;

    bool isHighpass = false;
    std::uint32_t stages = 0;
    double pole = 0.0;
    double drive = 1.0;
    // drive x pole, and the gain on a stage's difference from its state in
    // its output: 1 - pole for the lowpass, pole^2 for the highpass (see
    // process()).
    double drivePole = 0.0;
    double outputGain = 0.0;
    std::array<Lanes, maxStages> state {};
};

// Each stage's one-pole value is f = (1 - p) x + p s for input x and state s,
// so x - f = p (x - s), and with e = x - s a stage's output is
//   lowpass:  s + (1 - p) e / (drive p |e| + 1), which is also its new state;
//   highpass: p^2 e / (drive p |e| + 1), its new state f = x - p e.
// Written so, the division waits only for e: the chain from one stage to the
// next, which nothing can overlap, is about a third shorter than the plain
// form's.
// Inline: the driver keeps the frame in registers through the whole chain.
inline void GrungeLadder::process (double& left, double& right) noexcept
{
#if BZF_TWO_LANES
    const __m128d noSign = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffff));
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d kp = _mm_set1_pd (drivePole);
    const __m128d gain = _mm_set1_pd (outputGain);
    // gain e / (drive p |e| + 1)
    const auto change = [=] (__m128d e)
    { return _mm_div_pd (_mm_mul_pd (gain, e), _mm_add_pd (_mm_mul_pd (kp, _mm_and_pd (e, noSign)), one)); };
    __m128d x = _mm_setr_pd (left, right);
    if (isHighpass)
    {
        const __m128d p = _mm_set1_pd (pole);
        for (std::uint32_t i = 0; i < stages; ++i)
        {
            const __m128d e = _mm_sub_pd (x, _mm_load_pd (&state[i].left));
            _mm_store_pd (&state[i].left, _mm_sub_pd (x, _mm_mul_pd (p, e)));
            x = change (e);
        }
    }
    else
    {
        for (std::uint32_t i = 0; i < stages; ++i)
        {
            const __m128d s = _mm_load_pd (&state[i].left);
            x = _mm_add_pd (s, change (_mm_sub_pd (x, s)));
            _mm_store_pd (&state[i].left, x);
        }
    }
    _mm_storel_pd (&left, x);
    _mm_storeh_pd (&right, x);
#else
    const auto run = [this] (double x, double Lanes::*lane)
    {
        for (std::uint32_t i = 0; i < stages; ++i)
        {
            double& s = state[i].*lane;
            const double e = x - s;
            const double q = drivePole * std::fabs (e) + 1.0;
            if (isHighpass)
            {
                s = x - pole * e;
                x = outputGain * e / q;
            }
            else
            {
                x = s + outputGain * e / q;
                s = x;
            }
        }
        return x;
    };
    left = run (left, &Lanes::left);
    right = run (right, &Lanes::right);
#endif
}
} // namespace brantix
