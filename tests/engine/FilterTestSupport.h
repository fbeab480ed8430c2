#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace filter_test
{
using namespace brantix;

constexpr double pi = 3.14159265358979323846;

inline double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

inline bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

// Steady-state gain at one frequency: a unit cosine goes through the filter,
// and after the transient has died away a least-squares fit of cosine and
// sine at that frequency gives the output amplitude (no leakage error, so
// deep stop-band values are exact to rounding). The right channel carries the
// negated signal and must come out negated: same coefficients, separate state.
template <typename Filter>
double measureGain (Filter& filter, double sampleRate, double frequency, long settle)
{
    const double w = 2.0 * pi * frequency / sampleRate;
    const long count = std::max (8192L, static_cast<long> (8.0 * sampleRate / frequency));
    double cc = 0.0, cs = 0.0, ss = 0.0, yc = 0.0, ys = 0.0;

    for (long n = 0; n < settle + count; ++n)
    {
        const double x = std::cos (w * static_cast<double> (n));
        double left = x;
        double right = -x;
        filter.process (left, right);

        if (! (right == -left))
        {
            ADD_FAILURE() << "channels differ at frame " << n << ": " << left << " vs " << right;
            return std::numeric_limits<double>::quiet_NaN();
        }

        if (n >= settle)
        {
            const double c = x;
            const double s = std::sin (w * static_cast<double> (n));
            cc += c * c;
            cs += c * s;
            ss += s * s;
            yc += left * c;
            ys += left * s;
        }
    }

    const double det = cc * ss - cs * cs;
    const double a = (yc * ss - ys * cs) / det;
    const double b = (ys * cc - yc * cs) / det;
    return std::hypot (a, b);
}

// Reproducible noise spanning the engine's input range (-30..20 after the
// frame loop's clamp).
inline std::vector<double> noise (std::size_t count, std::uint32_t seed, double low = -30.0, double high = 20.0)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> dist (low, high);
    std::vector<double> out (count);
    for (auto& v : out)
        v = dist (rng);
    return out;
}

} // namespace filter_test
