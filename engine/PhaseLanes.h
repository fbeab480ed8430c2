#pragma once

#include "engine/TwoLanes.h"

namespace brantix
{
// Four float phases side by side in one register where SSE2 is available.
// Lane arithmetic is ordinary IEEE float arithmetic: every lane gets the
// same bits as the scalar code would.
struct alignas (16) PhaseLanes
{
    float lane[4] {};

    // Each lane plus its increment, then back by one cycle where it reached 1.
    void advanceAndWrap (const PhaseLanes& increments) noexcept
    {
        PhaseLanes sum = *this;
        sum.add (increments);
        sum.wrap();
        *this = sum;
    }

    void add (const PhaseLanes& increments) noexcept
    {
#if BZF_TWO_LANES
        _mm_store_ps (lane, _mm_add_ps (_mm_load_ps (lane), _mm_load_ps (increments.lane)));
#else
        for (int i = 0; i < 4; ++i)
            lane[i] += increments.lane[i];
#endif
    }

    // v >= 1 ? v - 1 : v in each lane (NaN stays as it is): v - 0 is v,
    // -0 and NaN included.
    void wrap() noexcept
    {
#if BZF_TWO_LANES
        const __m128 v = _mm_load_ps (lane);
        const __m128 one = _mm_set1_ps (1.0f);
        _mm_store_ps (lane, _mm_sub_ps (v, _mm_and_ps (_mm_cmpge_ps (v, one), one)));
#else
        for (float& v : lane)
            v = v >= 1.0f ? v - 1.0f : v;
#endif
    }

    // True when the first three lanes lie in [0, 1) and so stay there
    // after advanceAndWrap with increments in [0, 0.5] (NaN fails).
    bool firstThreeInCycle() const noexcept
    {
        return inCycle (lane[0]) && inCycle (lane[1]) && inCycle (lane[2]);
    }

    static bool inCycle (float v) noexcept { return v >= 0.0f && v < 1.0f; }
};
} // namespace brantix
