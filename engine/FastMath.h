#pragma once

#include "engine/TwoLanes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// Sine, cosine and hyperbolic sine for the filters' and resonance peaks'
// designs, the tangent of the cutoffs and the sine of the resonance limiter,
// two at a time, by polynomials (and a table for sine and cosine) whose error
// is bounded far below what the output can show (the bounds are checked by
// tests/engine/FastMathTests.cpp against the maths library):
//   sinCos     x in [0, pi]:       absolute error below 5e-16 (sine and cosine)
//   tan        x in [0, 0.499 pi]: relative error below 1e-12
//   sinh       x in [-30, 30]:     relative error below 1e-14
//   limiterSin x in [-pi/2, pi/2]: absolute error below 5e-9
// Arguments outside a range are handed to the maths library, so every input
// gives what the library would give, only slower.
namespace brantix::fast
{
// Two doubles, in the two lanes of a register where SSE2 is available.
struct Pair
{
#if BZF_TWO_LANES
    __m128d v;

    static Pair of (double first, double second) noexcept { return { _mm_set_pd (second, first) }; }
    static Pair both (double x) noexcept { return { _mm_set1_pd (x) }; }
    static Pair load (const Lanes& x) noexcept { return { _mm_load_pd (&x.left) }; }
    double first() const noexcept { return _mm_cvtsd_f64 (v); }
    double second() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    // One lane's value in both lanes of a stereo value.
    Lanes lanes (bool firstLane) const noexcept
    {
        Lanes out;
        _mm_store_pd (&out.left, firstLane ? _mm_unpacklo_pd (v, v) : _mm_unpackhi_pd (v, v));
        return out;
    }

    friend Pair operator+ (Pair a, Pair b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend Pair operator- (Pair a, Pair b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend Pair operator* (Pair a, Pair b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
    friend Pair operator/ (Pair a, Pair b) noexcept { return { _mm_div_pd (a.v, b.v) }; }
    static Pair min (Pair a, Pair b) noexcept { return { _mm_min_pd (a.v, b.v) }; }
    static Pair max (Pair a, Pair b) noexcept { return { _mm_max_pd (a.v, b.v) }; }

    // True when both lanes lie within [lo, hi] (NaN does not).
    bool within (double lo, double hi) const noexcept
    {
        const __m128d inside = _mm_and_pd (_mm_cmpge_pd (v, _mm_set1_pd (lo)), _mm_cmple_pd (v, _mm_set1_pd (hi)));
        return _mm_movemask_pd (inside) == 3;
    }
#else
    double a, b;

    static Pair of (double first, double second) noexcept { return { first, second }; }
    static Pair both (double x) noexcept { return { x, x }; }
    static Pair load (const Lanes& x) noexcept { return { x.left, x.right }; }
    double first() const noexcept { return a; }
    double second() const noexcept { return b; }

    Lanes lanes (bool firstLane) const noexcept { return firstLane ? Lanes { a, a } : Lanes { b, b }; }

    friend Pair operator+ (Pair x, Pair y) noexcept { return { x.a + y.a, x.b + y.b }; }
    friend Pair operator- (Pair x, Pair y) noexcept { return { x.a - y.a, x.b - y.b }; }
    friend Pair operator* (Pair x, Pair y) noexcept { return { x.a * y.a, x.b * y.b }; }
    friend Pair operator/ (Pair x, Pair y) noexcept { return { x.a / y.a, x.b / y.b }; }
    static Pair min (Pair x, Pair y) noexcept { return { y.a < x.a ? y.a : x.a, y.b < x.b ? y.b : x.b }; }
    static Pair max (Pair x, Pair y) noexcept { return { y.a > x.a ? y.a : x.a, y.b > x.b ? y.b : x.b }; }

    bool within (double lo, double hi) const noexcept { return a >= lo && a <= hi && b >= lo && b <= hi; }
#endif
};

inline Pair operator* (double k, Pair x) noexcept { return Pair::both (k) * x; }
inline Pair operator+ (double k, Pair x) noexcept { return Pair::both (k) + x; }
inline Pair operator- (double k, Pair x) noexcept { return Pair::both (k) - x; }
inline Pair operator/ (double k, Pair x) noexcept { return Pair::both (k) / x; }
inline Pair operator* (Pair x, double k) noexcept { return x * Pair::both (k); }

namespace detail
{
constexpr double pi = 3.14159265358979323846;

// 2^k for k in [-1022, 1023], built from its bits.
inline double powerOfTwo (int k) noexcept
{
    const auto bits = (std::uint64_t) (k + 1023) << 52;
    double value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

// A table of constants, each in both lanes: a term loads it as it is,
// without the broadcast a scalar constant costs.
template <size_t N>
using LaneTable = std::array<Lanes, N>;

template <size_t N>
constexpr LaneTable<N> lanesOf (const double (&c)[N]) noexcept
{
    LaneTable<N> out {};
    for (size_t i = 0; i < N; ++i)
        out[i] = Lanes { c[i], c[i] };
    return out;
}

// c[0] + c[1] z + ... + c[N-1] z^(N-1) for N <= 10, by Estrin's scheme: the
// terms are paired so that the chain of dependent operations is short.
template <size_t N>
inline Pair polynomial (Pair z, const LaneTable<N>& c) noexcept
{
    static_assert (N >= 2 && N <= 10);
    // Hidden from the optimiser, which would otherwise load each constant as
    // one double and broadcast it.
    const Lanes* table = c.data();
#if defined(__GNUC__)
    asm ("" : "+r"(table));
#endif
    const auto k = [table] (size_t i) { return Pair::load (table[i]); };
    // c[i] + z c[i + 1], or c[i] alone past the end.
    const auto pairOf = [&] (size_t i) { return i + 1 < N ? k (i) + z * k (i + 1) : k (i); };
    const Pair z2 = z * z;
    if constexpr (N <= 2)
        return pairOf (0);
    const Pair p03 = pairOf (0) + z2 * pairOf (2);
    if constexpr (N <= 4)
        return p03;
    const Pair z4 = z2 * z2;
    if constexpr (N <= 6)
        return p03 + z4 * pairOf (4);
    const Pair p07 = p03 + z4 * (pairOf (4) + z2 * pairOf (6));
    if constexpr (N <= 8)
        return p07;
    return p07 + (z4 * z4) * pairOf (8);
}

// sin and cos of k pi / 256 for k = 0 .. 256, each entry {sine, cosine}.
struct SinCosTable
{
    static constexpr int steps = 256;
    alignas (16) double entries[steps + 1][2];

    SinCosTable() noexcept
    {
        for (int k = 0; k <= steps; ++k)
        {
            entries[k][0] = std::sin (pi * k / steps);
            entries[k][1] = std::cos (pi * k / steps);
        }
    }
};

// Filled when the program or module loads, never on the audio thread.
inline const SinCosTable sinCosTable;

// sin r and cos r for |r| <= pi / 512 by their Taylor series to r^5 and r^6:
// the first omitted terms stay below 1e-19 and 1e-21.
inline void sinCosSmall (Pair r, Pair& s, Pair& c) noexcept
{
    static constexpr auto sine = lanesOf<3> ({ 1.0, -1.0 / 6.0, 1.0 / 120.0 });
    static constexpr auto cosine = lanesOf<4> ({ 1.0, -0.5, 1.0 / 24.0, -1.0 / 720.0 });
    const Pair r2 = r * r;
    s = r * polynomial (r2, sine);
    c = polynomial (r2, cosine);
}

// Sine and cosine of x in [0, pi], both lanes inside the range: x = k pi / 256
// + r with |r| <= pi / 512, the table's entry for k turned by the series' r.
// The result is within 3e-16 of the exact values.
inline void sinCosInRange (Pair x, Pair& s, Pair& c) noexcept
{
    static constexpr auto constants = lanesOf<4> ({ SinCosTable::steps / pi, 6755399441055744.0,
                                                    0.012271846303065104, 2.002612618433218e-14 });
    // Adding and taking away 1.5 * 2^52 rounds to a whole number; k pi / 256
    // in two parts, the first exact for every k, so r keeps its digits.
    const Pair shifter = Pair::load (constants[1]);
    const Pair k = (x * Pair::load (constants[0]) + shifter) - shifter;
    const Pair r = (x - k * Pair::load (constants[2])) - k * Pair::load (constants[3]);
    Pair sr, cr;
    sinCosSmall (r, sr, cr);
#if BZF_TWO_LANES
    const __m128i index = _mm_cvtpd_epi32 (k.v);
    const auto* first = sinCosTable.entries[_mm_cvtsi128_si32 (index)];
    const auto* second = sinCosTable.entries[_mm_cvtsi128_si32 (_mm_shuffle_epi32 (index, 1))];
    const __m128d a = _mm_load_pd (first), b = _mm_load_pd (second);
    const Pair sk { _mm_unpacklo_pd (a, b) }, ck { _mm_unpackhi_pd (a, b) };
#else
    const auto* first = sinCosTable.entries[(int) k.first()];
    const auto* second = sinCosTable.entries[(int) k.second()];
    const Pair sk = Pair::of (first[0], second[0]), ck = Pair::of (first[1], second[1]);
#endif
    s = sk * cr + ck * sr;
    c = ck * cr - sk * sr;
}
} // namespace detail

// Sine and cosine of x in [0, pi], lane by lane, by a table and a short
// series. Other arguments go to the maths library.
inline void sinCos (Pair x, Pair& s, Pair& c) noexcept
{
    if (! x.within (0.0, detail::pi))
    {
        const double a = x.first(), b = x.second();
        s = Pair::of (std::sin (a), std::sin (b));
        c = Pair::of (std::cos (a), std::cos (b));
        return;
    }
    detail::sinCosInRange (x, s, c);
}

// Sine and cosine of two pairs at once, x and y in [0, pi]: the same
// arithmetic as sinCos, written side by side so that the two dependency
// chains run together. Other arguments go to the maths library.
inline void sinCosTwo (Pair x, Pair y, Pair& sx, Pair& cx, Pair& sy, Pair& cy) noexcept
{
    if (! x.within (0.0, detail::pi) || ! y.within (0.0, detail::pi))
    {
        sinCos (x, sx, cx);
        sinCos (y, sy, cy);
        return;
    }
    detail::sinCosInRange (x, sx, cx);
    detail::sinCosInRange (y, sy, cy);
}

// Tangent of x in [0, 0.499 pi], lane by lane: sine over cosine. Near the
// top of the range the cosine is no smaller than 0.003, so their absolute
// errors stay below 1e-12 of the result. Other arguments go to the maths library.
inline Pair tan (Pair x) noexcept
{
    if (! x.within (0.0, 0.499 * detail::pi))
        return Pair::of (std::tan (x.first()), std::tan (x.second()));
    Pair s, c;
    sinCos (x, s, c);
    return s / c;
}

// Hyperbolic sine of x in [-30, 30], lane by lane. Up to |x| = 1.5 (the
// resonance peaks' usual arguments) by its own series, which is short and
// needs no division; beyond, from e^x = 2^k e^r with |r| <= ln 2 / 2 and e^r
// by its series to r^13.
inline Pair sinh (Pair x) noexcept
{
    // x + x^3/3! + ... + x^21/21!: the first omitted term is below 5e-19 of
    // the result for |x| <= 1.5.
    if (x.within (-1.5, 1.5))
    {
        const Pair x2 = x * x;
        const Pair x4 = x2 * x2;
        const Pair x8 = x4 * x4;
        const Pair x16 = x8 * x8;
        static constexpr auto low = detail::lanesOf<8> ({ 1.0, 1.0 / 6.0, 1.0 / 120.0, 1.0 / 5040.0, 1.0 / 362880.0,
                                                          1.0 / 39916800.0, 1.0 / 6227020800.0, 1.0 / 1307674368000.0 });
        static constexpr auto high = detail::lanesOf<3> ({ 1.0 / 355687428096000.0, 1.0 / 121645100408832000.0,
                                                           1.0 / 51090942171709440000.0 });
        return x * (detail::polynomial (x2, low) + x16 * detail::polynomial (x2, high));
    }

    if (! x.within (-30.0, 30.0))
        return Pair::of (std::sinh (x.first()), std::sinh (x.second()));

    constexpr double log2e = 1.4426950408889634;
    constexpr double ln2High = 0.6931471803691238;       // 2^-32 multiples: k * ln2High is exact
    constexpr double ln2Low = 1.9082149292705877e-10;
    const double k1 = std::nearbyint (x.first() * log2e), k2 = std::nearbyint (x.second() * log2e);
    const Pair k = Pair::of (k1, k2);
    const Pair r = (x - k * Pair::both (ln2High)) - k * Pair::both (ln2Low);
    // e^r = 1 + r + r^2/2 + ...: even and odd terms as polynomials in r^2.
    static constexpr auto even = detail::lanesOf<7> ({ 1.0, 1.0 / 2.0, 1.0 / 24.0, 1.0 / 720.0, 1.0 / 40320.0, 1.0 / 3628800.0,
                                     1.0 / 479001600.0 });
    static constexpr auto odd = detail::lanesOf<7> ({ 1.0, 1.0 / 6.0, 1.0 / 120.0, 1.0 / 5040.0, 1.0 / 362880.0, 1.0 / 39916800.0,
                                    1.0 / 6227020800.0 });
    const Pair r2 = r * r;
    const Pair er = detail::polynomial (r2, even) + r * detail::polynomial (r2, odd);
    const Pair e = er * Pair::of (detail::powerOfTwo ((int) k1), detail::powerOfTwo ((int) k2));
    return 0.5 * (e - 1.0 / e);
}

// Sine of x in [-pi/2, pi/2] (the resonance limiter's range), lane by lane:
// x P(x^2) with P of degree 4, fitted to the sine across the range (largest
// error 3.4e-9), three multiplications and additions shorter than the
// Taylor series of the same accuracy.
inline Pair limiterSin (Pair x) noexcept
{
    static constexpr auto sine = detail::lanesOf<5> ({ 0.9999999765898652, -0.16666647634629764, 0.0083328998231814,
                                                       -0.00019800897752242363, 2.5904884791150273e-06 });
    return x * detail::polynomial (x * x, sine);
}
} // namespace brantix::fast
