#pragma once

// SSE2 is part of every x86-64 processor: the filters run left and right in
// the two lanes of one register. Lane arithmetic is ordinary IEEE double
// arithmetic, so results are the same as one channel at a time.
#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define BZF_TWO_LANES 1
#else
    #define BZF_TWO_LANES 0
#endif

namespace brantix
{
// Left and right side by side: the two lanes of a register. Every stereo
// state of the filters is kept in this shape.
struct alignas (16) Lanes
{
    double left = 0.0;
    double right = 0.0;

    bool operator== (const Lanes& other) const noexcept { return left == other.left && right == other.right; }
};
} // namespace brantix
