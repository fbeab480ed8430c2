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
