#pragma once

#include <limits>

// Small helpers shared by the filter classes.
namespace brantix::filter_support
{

constexpr double pi = 3.14159265358979323846;

// True for a number that can serve as a sample rate or a design frequency.
// NaN fails both comparisons.
inline bool isPositiveFinite (double x) noexcept
{
    return x > 0.0 && x <= std::numeric_limits<double>::max();
}

// True when 2 pi f and 2 f are finite too, so the one-pole designs that use
// them cannot produce inf / inf.
inline bool isUsableFrequency (double frequency) noexcept
{
    return isPositiveFinite (frequency) && isPositiveFinite (2.0 * pi * frequency);
}

inline bool isUsableSampleRate (double sampleRate) noexcept
{
    return isPositiveFinite (sampleRate) && isPositiveFinite (2.0 * sampleRate);
}

} // namespace brantix::filter_support
