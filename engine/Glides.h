#pragma once

#include "engine/SlewValue.h"

#include <array>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define BZF_GLIDE_LANES 1
#else
    #define BZF_GLIDE_LANES 0
#endif

namespace brantix
{
// The four glides toward the filter targets: highpass and lowpass cutoff
// positions, highpass and lowpass resonance. At every update each step is
// derived from the distance left to the previous target, which turns the
// linear follower into an exponential glide. Audio thread only.
//
// The four are kept side by side and moved together in the four lanes of a
// register where SSE2 is there: each lane does what a SlewValue does, in the
// same float arithmetic.
class Glides
{
public:
    enum Target
    {
        hpFreq,
        lpFreq,
        hpReso,
        lpReso
    };

    // New targets, each limited to 0..1 (NaN lands on 0), reached in about
    // `seconds` at `frameRate` updates a second.
    void retarget (const std::array<float, 4>& targets, float seconds, float frameRate) noexcept
    {
#if BZF_GLIDE_LANES
        const __m128 distance = _mm_sub_ps (_mm_load_ps (aims.data()), _mm_load_ps (positions.data()));
        const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), distance);
        _mm_store_ps (steps.data(), frameRate > 0.0f ? _mm_div_ps (magnitude, _mm_set1_ps (frameRate * seconds))
                                                    : _mm_set1_ps (1.0e20f));
        // NaN and everything not above 0 land on 0 (the comparison is false
        // for NaN), the rest is held at 1.
        const __m128 wanted = _mm_loadu_ps (targets.data());
        const __m128 positive = _mm_and_ps (wanted, _mm_cmpgt_ps (wanted, _mm_setzero_ps()));
        _mm_store_ps (aims.data(), _mm_min_ps (positive, _mm_set1_ps (1.0f)));
#else
        for (size_t i = 0; i < 4; ++i)
            steps[i] = frameRate > 0.0f ? std::abs (aims[i] - positions[i]) / (frameRate * seconds) : 1.0e20f;
        for (size_t i = 0; i < 4; ++i)
            aims[i] = clampUnit (targets[i]);
#endif
    }

    // Every glide stands at its target: a fresh start has nothing to glide from.
    void jumpToTargets() noexcept { positions = aims; }

    // One step of the two cutoff glides, and of the resonance glides too
    // when `resonances`.
    void advance (bool resonances) noexcept
    {
#if BZF_GLIDE_LANES
        const __m128 t = _mm_load_ps (aims.data());
        const __m128 s = _mm_load_ps (steps.data());
        const __m128 c = _mm_load_ps (positions.data());
        const __m128 up = _mm_cmplt_ps (c, t);
        const __m128 down = _mm_cmpgt_ps (c, t);
        const __m128 raised = _mm_add_ps (c, s);
        const __m128 lowered = _mm_sub_ps (c, s);
        // A step past the target stops at it.
        const __m128 upTo = select (_mm_cmpgt_ps (raised, t), t, raised);
        const __m128 downTo = select (_mm_cmplt_ps (lowered, t), t, lowered);
        __m128 moved = select (up, upTo, select (down, downTo, c));
        // A step too small to move the float: those glides take the slow way.
        const __m128 stalled = _mm_and_ps (_mm_or_ps (up, down), _mm_and_ps (_mm_cmpeq_ps (moved, c), _mm_cmpgt_ps (s, _mm_setzero_ps())));
        if (! resonances)
            moved = _mm_shuffle_ps (moved, c, _MM_SHUFFLE (3, 2, 1, 0));
        if ((_mm_movemask_ps (stalled) & (resonances ? 15 : 3)) == 0)
        {
            _mm_store_ps (positions.data(), moved);
            return;
        }
#endif
        for (size_t i = 0; i < (resonances ? 4u : 2u); ++i)
        {
            SlewValue glide { aims[i], positions[i], steps[i] };
            glide.advance();
            positions[i] = glide.current;
        }
    }

    // Every glide is this close to its target: the cutoffs within
    // `freqDistance`, the resonances within `resoDistance`.
    bool arrived (float freqDistance, float resoDistance) const noexcept
    {
        const auto near = [this] (size_t i, float distance) { return ! (std::abs (aims[i] - positions[i]) > distance); };
        return near (hpFreq, freqDistance) && near (lpFreq, freqDistance) && near (hpReso, resoDistance)
            && near (lpReso, resoDistance);
    }

    float target (Target which) const noexcept { return aims[(size_t) which]; }
    float current (Target which) const noexcept { return positions[(size_t) which]; }

private:
#if BZF_GLIDE_LANES
    static __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
    }
#endif

    // NaN lands on 0.
    static float clampUnit (float x) noexcept
    {
        if (! (x > 0.0f))
            return 0.0f;
        return x < 1.0f ? x : 1.0f;
    }

    alignas (16) std::array<float, 4> aims {};       // the targets
    alignas (16) std::array<float, 4> positions {};  // where the glides are
    alignas (16) std::array<float, 4> steps {};
};
} // namespace brantix
