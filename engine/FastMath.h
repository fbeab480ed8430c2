#pragma once

#include "engine/TwoLanes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// Sine, cosine and hyperbolic sine for the resonance peaks' designs, the
// tangent of the filters' cutoffs and the sine of the resonance limiter, two
// at a time, by polynomials whose error is bounded far below what the output
// can show (the bounds are checked by tests/engine/FastMathTests.cpp against
// the maths library):
//   sinCos     x in [0, pi]:       absolute error below 2e-15 (sine and cosine)
//   tan        x in [0, 0.499 pi]: relative error below 1e-12
//   sinh       x in [-30, 30]:     relative error below 1e-14
//   limiterSin x in [-pi/2, pi/2]: absolute error below 1e-9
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

// sin q and cos q for q in [0, pi/4] by their Taylor series to q^17 and
// q^18: the first omitted terms stay below 1e-19.
inline void sinCosQuarter (Pair q, Pair& s, Pair& c) noexcept
{
    static constexpr auto sine = lanesOf<9> ({ 1.0, -1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0, -1.0 / 39916800.0,
                                     1.0 / 6227020800.0, -1.0 / 1307674368000.0, 1.0 / 355687428096000.0 });
    static constexpr auto cosine = lanesOf<10> ({ 1.0, -0.5, 1.0 / 24.0, -1.0 / 720.0, 1.0 / 40320.0, -1.0 / 3628800.0,
                                       1.0 / 479001600.0, -1.0 / 87178291200.0, 1.0 / 20922789888000.0,
                                       -1.0 / 6402373705728000.0 });
    const Pair q2 = q * q;
    s = q * polynomial (q2, sine);
    c = polynomial (q2, cosine);
}
} // namespace detail

// Sine and cosine of x in [0, pi], lane by lane: the quarter angle's series,
// then the double angle twice. Other arguments go to the maths library.
inline void sinCos (Pair x, Pair& s, Pair& c) noexcept
{
    if (! x.within (0.0, detail::pi))
    {
        const double a = x.first(), b = x.second();
        s = Pair::of (std::sin (a), std::sin (b));
        c = Pair::of (std::cos (a), std::cos (b));
        return;
    }

    // Twice a product is the product added to itself: no constant to load.
    Pair s4, c4;
    detail::sinCosQuarter (0.25 * x, s4, c4);
    const Pair sc4 = s4 * c4, ss4 = s4 * s4;
    const Pair s2 = sc4 + sc4;
    const Pair c2 = 1.0 - (ss4 + ss4);
    const Pair sc2 = s2 * c2, ss2 = s2 * s2;
    s = sc2 + sc2;
    c = 1.0 - (ss2 + ss2);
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
    Pair s4x, c4x, s4y, c4y;
    detail::sinCosQuarter (0.25 * x, s4x, c4x);
    detail::sinCosQuarter (0.25 * y, s4y, c4y);
    const Pair sc4x = s4x * c4x, sc4y = s4y * c4y, ss4x = s4x * s4x, ss4y = s4y * s4y;
    const Pair s2x = sc4x + sc4x, s2y = sc4y + sc4y;
    const Pair c2x = 1.0 - (ss4x + ss4x), c2y = 1.0 - (ss4y + ss4y);
    const Pair sc2x = s2x * c2x, sc2y = s2y * c2y, ss2x = s2x * s2x, ss2y = s2y * s2y;
    sx = sc2x + sc2x;
    sy = sc2y + sc2y;
    cx = 1.0 - (ss2x + ss2x);
    cy = 1.0 - (ss2y + ss2y);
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
// its Taylor series to x^13, whose first omitted term is below 7e-10.
inline Pair limiterSin (Pair x) noexcept
{
    static constexpr auto sine = detail::lanesOf<7> ({ 1.0, -1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0, -1.0 / 39916800.0,
                                     1.0 / 6227020800.0 });
    return x * detail::polynomial (x * x, sine);
}
} // namespace brantix::fast
