// The LFOs' float exp and pow against the maths library, over their whole
// ranges: every lane must be the library's float, bit for bit.

#include "engine/FastMathFloat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The same float, bit for bit (so -0 is not +0), or both NaN.
bool same (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0 || (std::isnan (a) && std::isnan (b));
}

// Bases across (0, 1]: every power of two's span sampled densely, and the
// fine steps next to 0 and 1 where curves start and end.
std::vector<float> bases()
{
    std::vector<float> xs;
    for (int e = -126; e <= 0; ++e)
        for (int i = 0; i < 512; ++i)
            xs.push_back (std::ldexp (1.0f + (float) i / 512.0f + 0.00037f * (float) (i % 7), e - 1));
    for (float x = 0.0f; x <= 1.0f; x += 1.0f / 40093.0f)
        xs.push_back (x);
    float x = 1.0f;
    for (int i = 0; i < 3000; ++i)
        xs.push_back (x = std::nextafter (x, 0.0f));
    return xs;
}

// The curve's exponents (curve -1..1 gives a power and its inverse) and a
// sweep of the whole accepted range.
std::vector<float> exponents()
{
    std::vector<float> ys;
    for (float y = 1.0f; y <= 8.0f; y += 7.0f / 97.0f)
        ys.push_back (y);
    for (float curve = -1.0f; curve <= 1.0f; curve += 1.0f / 32.0f)
    {
        const float power = 1.0f / std::exp (curve * 1.7f);
        ys.push_back (power > 1.0f ? power : 1.0f / power);
    }
    return ys;
}

TEST (FastPow, EveryLaneIsTheLibrarysFloat)
{
    const auto xs = bases();
    const auto ys = exponents();
    std::int64_t cases = 0, mismatches = 0;
    for (size_t j = 0; j < ys.size(); ++j)
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
        {
            const float x[2] { xs[i], xs[i + 1] };
            const float y[2] { ys[j], ys[(j + 1) % ys.size()] };
            float out[2];
            brantix::fastf::powTwo (x, y, out);
            for (int k = 0; k < 2; ++k, ++cases)
                if (! same (out[k], std::pow (x[k], y[k])))
                    ++mismatches;
        }
    EXPECT_GT (cases, 10000000);
    EXPECT_EQ (mismatches, 0);
}

TEST (FastExp, EveryLaneIsTheLibrarysFloat)
{
    // Every 41st float of [-90, 90], stepped through their bit patterns (the
    // rates' exponents lie within [-4, 24]; the range checks at +-80 are
    // crossed too).
    std::int64_t cases = 0, mismatches = 0;
    std::vector<float> xs;
    const float top = 90.0f;
    std::uint32_t topBits;
    std::memcpy (&topBits, &top, sizeof topBits);
    for (std::uint32_t bits = 0; bits <= topBits; bits += 41)
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        xs.push_back (x);
        xs.push_back (-x);
    }
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
    {
        float out[2];
        brantix::fastf::expTwo (&xs[i], out);
        for (int k = 0; k < 2; ++k, ++cases)
            if (! same (out[k], std::exp (xs[i + (size_t) k])))
                ++mismatches;
    }
    EXPECT_GT (cases, 50000000);
    EXPECT_EQ (mismatches, 0);
}

TEST (FastMathFloat, ArgumentsOutsideTheRangesGoToTheLibrary)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float powCases[][2] { { 0.0f, 2.0f }, { 1.0f, nan }, { nan, 2.0f }, { 0.5f, 0.5f }, { 0.5f, 9.0f },
                                { 2.0f, 3.0f }, { 1.0e-35f, 5.0f }, { 0.5f, inf }, { 1.0e-40f, 1.0f }, { -0.5f, 2.0f },
                                { 1.0f, 1.0f }, { -0.0f, 3.0f }, { -0.0f, 2.5f } };
    for (const auto& c : powCases)
    {
        const float x[2] { c[0], 0.5f }, y[2] { c[1], 2.0f };
        float out[2];
        brantix::fastf::powTwo (x, y, out);
        EXPECT_TRUE (same (out[0], std::pow (c[0], c[1]))) << c[0] << " ^ " << c[1];
        EXPECT_EQ (out[1], 0.25f);
    }
    for (float v : { nan, inf, -inf, 88.5f, -87.0f, -104.0f, 0.0f })
    {
        const float x[2] { v, 1.0f };
        float out[2];
        brantix::fastf::expTwo (x, out);
        EXPECT_TRUE (same (out[0], std::exp (v))) << v;
        EXPECT_EQ (out[1], std::exp (1.0f));
    }
}

#if BZF_TWO_LANES
// The double results before rounding lie within their stated bound, 2^-38,
// far inside the 2^-31 margin that decides which lanes keep them.
TEST (FastMathFloat, DoubleResultsAreWithinTheirBound)
{
    double worstPow = 0.0;
    for (float y : exponents())
        for (float x : bases())
        {
            if (x <= 0.0f || std::log2 ((double) x) * (double) y < -125.0)
                continue;
            const __m128d d = brantix::fastf::powInRange (_mm_set1_pd ((double) x), _mm_set1_pd ((double) y));
            const double exact = std::pow ((double) x, (double) y);
            worstPow = std::max (worstPow, std::abs (_mm_cvtsd_f64 (d) - exact) / exact);
        }
    double worstExp = 0.0;
    for (float x = -80.0f; x <= 80.0f; x += 0.000731f)
    {
        const double d = _mm_cvtsd_f64 (brantix::fastf::expInRange (_mm_set1_pd ((double) x)));
        const double exact = std::exp ((double) x);
        worstExp = std::max (worstExp, std::abs (d - exact) / exact);
    }
    EXPECT_LT (worstPow, 0x1p-38);
    EXPECT_LT (worstExp, 0x1p-38);
    RecordProperty ("largest_relative_error_pow_log2", std::to_string (std::log2 (worstPow)));
    RecordProperty ("largest_relative_error_exp_log2", std::to_string (std::log2 (worstExp)));
}
#endif
} // namespace
