// Levels of a stretch of a rendered signal, for tests that render through the
// engine or a built module.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace test_levels
{
// Root mean square of `frames` samples from `from`.
inline double rmsOf (const std::vector<float>& x, std::size_t from, std::size_t frames)
{
    double sum = 0.0;
    for (std::size_t i = from; i < from + frames; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) frames);
}

// Largest magnitude of `frames` samples from `from`.
inline double peakOf (const std::vector<float>& x, std::size_t from, std::size_t frames)
{
    double peak = 0.0;
    for (std::size_t i = from; i < from + frames; ++i)
        peak = std::max (peak, (double) std::abs (x[i]));
    return peak;
}
} // namespace test_levels
