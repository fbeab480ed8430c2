#pragma once

#include "engine/TwoLanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The LFOs' float exp (their free rates) and float pow (their curves), two at
// a time, giving the very float the maths library's expf and powf give: an
// LFO's rate, and through the ring the next one's, stays bit for bit what
// the library would make it (tests/engine/FastMathFloatTests.cpp checks
// dense sweeps of the whole input ranges bit for bit).
//
// How: each value is computed in double with a relative error below 2^-38
// before rounding (the same tests check the bound against the double
// library), from a 128-entry table for log2 and a 32-entry table for exp2.
// The float nearest to it is the correctly rounded result, and so the
// library's (expf and powf err by under 2^-33 before their own rounding),
// unless the exact value lies within 2^-31 (relative; at least 1/256 of a
// float step) of a rounding boundary. Those lanes, about one in a hundred,
// and every argument outside the ranges below go to the maths library.
//   exp: x in [-80, 80]
//   pow: x in (0, 1], y in [1, 8], results from 2^-125
namespace brantix::fastf
{
namespace detail
{
struct Tables
{
    // log2: m in [1 + i/128, 1 + (i+1)/128) is m = c (1 + r) with |r| < 2^-8 + 2^-24;
    // invc is 1/c rounded to float precision, so that m invc is exact in
    // double, and logc = log2 c = -log2 invc.
    double invc[128];
    double logc[128];

    // exp2: the bits of 2^(j/32), less j << 47 (which the caller's scaled
    // exponent adds back, see exp2By32).
    std::uint64_t exp2Bits[32];

    Tables() noexcept
    {
        for (int i = 0; i < 128; ++i)
        {
            const double c = 1.0 + ((double) i + 0.5) / 128.0;
            invc[i] = (double) (float) (1.0 / c);
            logc[i] = -std::log2 (invc[i]);
        }
        for (int j = 0; j < 32; ++j)
        {
            const double v = std::exp2 ((double) j / 32.0);
            std::uint64_t bits;
            std::memcpy (&bits, &v, sizeof bits);
            exp2Bits[j] = bits - ((std::uint64_t) j << 47);
        }
    }
};

// Built once when the library loads, never on the audio thread.
inline const Tables tables;

// The margin around the double result within which no float rounding
// boundary may lie for the double to decide the float.
constexpr double margin = 0x1p-31;
} // namespace detail

#if BZF_TWO_LANES
namespace detail
{
// Every constant of the functions below, each in both lanes: a term loads it
// as it is (or takes it as a memory operand) instead of broadcasting a
// scalar.
struct alignas (16) LaneConstants
{
    // exp2By32: 1.5 * 2^52, and (ln2/32)^n / n!.
    double shifter[2] { 0x1.8p52, 0x1.8p52 };
    double e1[2] { 0.02166084939249829, 0.02166084939249829 };
    double e2[2] { 2.3459619820224677e-04, 2.3459619820224677e-04 };
    double e3[2] { 1.6938509724371819e-06, 1.6938509724371819e-06 };
    double e4[2] { 9.172562701824643e-09, 9.172562701824643e-09 };
    double one[2] { 1.0, 1.0 };
    // log2OfFloats: (-1)^(n+1) / (n ln2).
    double c1[2] { 1.4426950408889634, 1.4426950408889634 };
    double c2[2] { -0.72134752044448170, -0.72134752044448170 };
    double c3[2] { 0.48089834696298783, 0.48089834696298783 };
    double c4[2] { -0.36067376022224085, -0.36067376022224085 };
    std::uint64_t mantissa[2] { 0x000fffffffffffffULL, 0x000fffffffffffffULL };
    std::uint64_t exponentOfOne[2] { 0x3ff0000000000000ULL, 0x3ff0000000000000ULL };
    std::int32_t bias[4] { 1023, 1023, 1023, 1023 };
    double margin[2] { detail::margin, detail::margin };
    double expScale[2] { 32.0 / 0.69314718055994531, 32.0 / 0.69314718055994531 };
    double expLow[2] { -80.0, -80.0 };
    double expHigh[2] { 80.0, 80.0 };
    double thirtyTwo[2] { 32.0, 32.0 };
    double eight[2] { 8.0, 8.0 };
    double powLow[2] { -125.0 * 32.0, -125.0 * 32.0 };
};

inline constexpr LaneConstants laneConstants {};

// The constants through a pointer hidden from the optimiser, which would
// otherwise load each one as a scalar and broadcast it.
inline const LaneConstants& constants() noexcept
{
    const LaneConstants* c = &laneConstants;
#if defined(__GNUC__)
    asm ("" : "+r"(c));
#endif
    return *c;
}

inline __m128d load (const double (&lanes)[2]) noexcept { return _mm_load_pd (lanes); }
inline __m128i load (const std::uint64_t (&lanes)[2]) noexcept { return _mm_load_si128 (reinterpret_cast<const __m128i*> (lanes)); }

inline __m128d pairOf (std::uint64_t a, std::uint64_t b) noexcept
{
    return _mm_castsi128_pd (_mm_set_epi64x ((long long) b, (long long) a));
}

// Two floats into the low lanes (through the vector type, which may alias).
inline __m128 loadTwo (const float* x) noexcept
{
    return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (x)));
}

inline std::uint64_t lowBits (__m128d v) noexcept { return (std::uint64_t) _mm_cvtsi128_si64 (_mm_castpd_si128 (v)); }
inline std::uint64_t highBits (__m128d v) noexcept { return lowBits (_mm_unpackhi_pd (v, v)); }

// 2^(t/32) for t in [-4000, 4000] (so the result is a normal double). With
// t = k + r, k whole and |r| <= 1/2: 2^(k/32) = 2^(k>>5) 2^((k&31)/32) from
// the table, 2^(r/32) by its series to r^4 (the omitted rest is below
// 2^-39.5 of it).
inline __m128d exp2By32 (__m128d t) noexcept
{
    const LaneConstants& c = constants();
    // Adding 1.5 * 2^52 rounds to a whole number and leaves it in the low bits.
    const __m128d shifter = load (c.shifter);
    const __m128d shifted = _mm_add_pd (t, shifter);
    const __m128d r = _mm_sub_pd (t, _mm_sub_pd (shifted, shifter));

    // k << 47 puts k >> 5 in the exponent field and k & 31 just below it,
    // which the table entry has taken off in advance.
    const std::uint64_t k0 = lowBits (shifted), k1 = highBits (shifted);
    const __m128d scale = pairOf (tables.exp2Bits[k0 & 31u] + (k0 << 47), tables.exp2Bits[k1 & 31u] + (k1 << 47));

    __m128d series = _mm_add_pd (_mm_mul_pd (load (c.e4), r), load (c.e3));
    series = _mm_add_pd (_mm_mul_pd (series, r), load (c.e2));
    series = _mm_add_pd (_mm_mul_pd (series, r), load (c.e1));
    series = _mm_add_pd (_mm_mul_pd (series, r), load (c.one));
    return _mm_mul_pd (scale, series);
}

// log2 x for positive normal doubles x holding floats: x = 2^e m, m in [1, 2),
// m = c (1 + r) from the table, log2 (1 + r) by its series to r^4 (the
// omitted rest is below 2^-41.8 absolute).
inline __m128d log2OfFloats (__m128d x) noexcept
{
    const LaneConstants& c = constants();
    const std::uint64_t b0 = lowBits (x), b1 = highBits (x);
    const auto i0 = (size_t) ((b0 >> 45) & 127u), i1 = (size_t) ((b1 >> 45) & 127u);

    const __m128i bits = _mm_castpd_si128 (x);
    const __m128d m = _mm_castsi128_pd (_mm_or_si128 (_mm_and_si128 (bits, load (c.mantissa)), load (c.exponentOfOne)));
    const __m128i biased = _mm_srli_epi64 (bits, 52);
    const __m128d e = _mm_cvtepi32_pd (_mm_sub_epi32 (_mm_shuffle_epi32 (biased, _MM_SHUFFLE (2, 0, 2, 0)),
                                                      _mm_load_si128 (reinterpret_cast<const __m128i*> (c.bias))));

    // m invc has at most 48 significant bits: exact, and so is r.
    const __m128d invc = _mm_loadh_pd (_mm_load_sd (&tables.invc[i0]), &tables.invc[i1]);
    const __m128d logc = _mm_loadh_pd (_mm_load_sd (&tables.logc[i0]), &tables.logc[i1]);
    const __m128d r = _mm_sub_pd (_mm_mul_pd (m, invc), load (c.one));

    __m128d series = _mm_add_pd (_mm_mul_pd (load (c.c4), r), load (c.c3));
    series = _mm_add_pd (_mm_mul_pd (series, r), load (c.c2));
    series = _mm_add_pd (_mm_mul_pd (series, r), load (c.c1));
    return _mm_add_pd (_mm_add_pd (e, logc), _mm_mul_pd (series, r));
}

// Rounds both lanes to float where the margin allows; `sure` bit i is set
// for the lanes that may keep their float.
inline int roundedSurely (__m128d d, float* out) noexcept
{
    const __m128d slack = _mm_mul_pd (d, load (constants().margin));
    const __m128 low = _mm_cvtpd_ps (_mm_sub_pd (d, slack));
    const __m128 high = _mm_cvtpd_ps (_mm_add_pd (d, slack));
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (out), _mm_castps_si128 (high));
    return _mm_movemask_ps (_mm_cmpeq_ps (low, high)) & 3;
}
} // namespace detail

// The double results before rounding, for the tests of their error bound.
inline __m128d expInRange (__m128d x) noexcept
{
    return detail::exp2By32 (_mm_mul_pd (x, detail::load (detail::constants().expScale)));
}

inline __m128d powInRange (__m128d x, __m128d y) noexcept
{
    return detail::exp2By32 (_mm_mul_pd (_mm_mul_pd (y, detail::log2OfFloats (x)), detail::load (detail::constants().thirtyTwo)));
}

// out[i] = std::exp (x[i]) for i = 0, 1.
inline void expTwo (const float* x, float* out) noexcept
{
    const detail::LaneConstants& c = detail::constants();
    const __m128d xd = _mm_cvtps_pd (detail::loadTwo (x));
    const __m128d inside = _mm_and_pd (_mm_cmpge_pd (xd, detail::load (c.expLow)), _mm_cmple_pd (xd, detail::load (c.expHigh)));
    const __m128d d = expInRange (_mm_and_pd (inside, xd));  // lanes outside compute exp 0
    const int sure = detail::roundedSurely (d, out) & _mm_movemask_pd (inside);
    if (sure != 3)
        for (int i = 0; i < 2; ++i)
            if (((sure >> i) & 1) == 0)
                out[i] = std::exp (x[i]);
}

// out[i] = std::pow (x[i], y[i]) for i = 0, 1. A base of +0 (the curve's
// ends) gives +0 without the library.
inline void powTwo (const float* x, const float* y, float* out) noexcept
{
    const detail::LaneConstants& c = detail::constants();
    const __m128 xf = detail::loadTwo (x);
    const __m128d xd = _mm_cvtps_pd (xf);
    const __m128d yd = _mm_cvtps_pd (detail::loadTwo (y));
    const __m128d one = detail::load (c.one);
    const __m128i zeroBits = _mm_cmpeq_epi32 (_mm_castps_si128 (xf), _mm_setzero_si128());
    const __m128d positiveZero = _mm_castsi128_pd (_mm_unpacklo_epi32 (zeroBits, zeroBits));
    const __m128d positive = _mm_cmpgt_pd (xd, _mm_setzero_pd());
    const __m128d inside = _mm_and_pd (_mm_and_pd (_mm_or_pd (positive, positiveZero), _mm_cmple_pd (xd, one)),
                                       _mm_and_pd (_mm_cmpge_pd (yd, one), _mm_cmple_pd (yd, detail::load (c.eight))));
    // Lanes outside, and +0, compute 1^1 and are replaced below.
    const __m128d use = _mm_and_pd (inside, positive);
    const __m128d t = _mm_mul_pd (_mm_mul_pd (_mm_or_pd (_mm_and_pd (use, yd), _mm_andnot_pd (use, one)),
                                              detail::log2OfFloats (_mm_or_pd (_mm_and_pd (use, xd), _mm_andnot_pd (use, one)))),
                                  detail::load (c.thirtyTwo));
    const __m128d low = detail::load (c.powLow);
    const __m128d normal = _mm_cmpge_pd (t, low);
    const __m128d d = _mm_and_pd (positive, detail::exp2By32 (_mm_max_pd (t, low)));
    const int sure = detail::roundedSurely (d, out) & _mm_movemask_pd (_mm_and_pd (inside, normal));
    if (sure != 3)
        for (int i = 0; i < 2; ++i)
            if (((sure >> i) & 1) == 0)
                out[i] = std::pow (x[i], y[i]);
}
#else
inline void expTwo (const float* x, float* out) noexcept
{
    out[0] = std::exp (x[0]);
    out[1] = std::exp (x[1]);
}

inline void powTwo (const float* x, const float* y, float* out) noexcept
{
    out[0] = std::pow (x[0], y[0]);
    out[1] = std::pow (x[1], y[1]);
}
#endif
} // namespace brantix::fastf
