#include "engine/QuietRun.h"

#include <cmath>

namespace brantix::quiet_run
{
void clampInputs (float* samples, int numFrames, float lo, float hi) noexcept
{
    int j = 0;
#if BZF_TWO_LANES
    // Four at a time: a NaN's bits are cleared to +0 first, since min and
    // max would hand it on or swap it for a limit.
    const __m128 low = _mm_set1_ps (lo), high = _mm_set1_ps (hi);
    for (; j + 4 <= numFrames; j += 4)
    {
        const __m128 x = _mm_loadu_ps (samples + j);
        const __m128 number = _mm_and_ps (x, _mm_cmpord_ps (x, x));
        _mm_storeu_ps (samples + j, _mm_max_ps (_mm_min_ps (number, high), low));
    }
#endif
    for (; j < numFrames; ++j)
    {
        const float x = samples[j];
        samples[j] = std::isnan (x) ? 0.0f : (x < lo ? lo : (x > hi ? hi : x));
    }
}
} // namespace brantix::quiet_run
