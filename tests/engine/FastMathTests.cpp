// The resonance peaks' sines, cosines and hyperbolic sines, and the
// resonance limiter's sine, against the maths library: within the bounds the
// engine's output bound rests on, over every argument the engine gives them,
// and exactly the library's answer outside those ranges.

#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using brantix::fast::Pair;
namespace fast = brantix::fast;
constexpr double halfTurn = 3.14159265358979323846;

// The largest error of `approx` against `exact` over `points` arguments
// from `lo` to `hi`, absolute, or relative to the exact value.
template <typename Approx, typename Exact>
double largestError (Approx approx, Exact exact, double lo, double hi, bool relative, int points = 200001)
{
    double largest = 0.0;
    for (int i = 0; i < points; ++i)
    {
        const double x = lo + (hi - lo) * (double) i / (double) (points - 1);
        const double a = approx (x), e = exact (x);
        const double error = std::abs (a - e) / (relative ? std::abs (e) : 1.0);
        largest = std::max (largest, error);
    }
    return largest;
}

// The second lane carries a different argument: lanes do not mix.
double sineOf (double x)
{
    Pair s, c;
    fast::sinCos (Pair::of (x, 0.5), s, c);
    return s.first();
}

double cosineOf (double x)
{
    Pair s, c;
    fast::sinCos (Pair::both (x), s, c);
    return c.first();
}

TEST (FastMath, StaysWithinItsBoundsOverTheEnginesArguments)
{
    EXPECT_LT (largestError (sineOf, [] (double x) { return std::sin (x); }, 0.0, halfTurn, false), 5.0e-16);
    EXPECT_LT (largestError (cosineOf, [] (double x) { return std::cos (x); }, 0.0, halfTurn, false), 5.0e-16);
    EXPECT_LT (largestError ([] (double x) { return fast::tan (Pair::of (0.5, x)).second(); },
                             [] (double x) { return std::tan (x); }, 0.0, 0.499 * halfTurn, true),
               1.0e-12);
    EXPECT_LT (largestError ([] (double x) { return fast::sinh (Pair::both (x)).first(); },
                             [] (double x) { return std::sinh (x); }, -30.0, 30.0, true),
               1.0e-14);
    EXPECT_LT (largestError ([] (double x) { return fast::limiterSin (Pair::both (x)).first(); },
                             [] (double x) { return std::sin (x); }, -halfTurn / 2.0, halfTurn / 2.0, false),
               5.0e-9);
}

TEST (FastMath, HandsOtherArgumentsToTheLibrary)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double x : { -1.0, 3.5, 1.0e6, nan, inf, -inf })
    {
        Pair s, c;
        fast::sinCos (Pair::both (x), s, c);
        EXPECT_TRUE (s.first() == std::sin (x) || (std::isnan (s.first()) && std::isnan (std::sin (x)))) << x;
        EXPECT_TRUE (c.first() == std::cos (x) || (std::isnan (c.first()) && std::isnan (std::cos (x)))) << x;
    }
    for (const double x : { 31.0, -40.0, 800.0, inf, nan })
    {
        const double h = fast::sinh (Pair::both (x)).first();
        EXPECT_TRUE (h == std::sinh (x) || (std::isnan (h) && std::isnan (x))) << x;
    }
    for (const double x : { -0.1, 1.5695, 3.0, 1.0e6, inf, nan })
    {
        const double t = fast::tan (Pair::both (x)).first();
        EXPECT_TRUE (t == std::tan (x) || (std::isnan (t) && std::isnan (std::tan (x)))) << x;
    }
}
} // namespace
