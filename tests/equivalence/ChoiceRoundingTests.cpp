// The choice decoding rounds without the maths library; it must give what
// std::round gives for every value a host can send.

#include "parameters/AudioParameterFloatBrantix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
int viaStdRound (float v)
{
    if (std::isnan (v))
        return 0;
    const float r = std::round (v);
    if (r >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (r < -2147483648.0f)
        return std::numeric_limits<int>::min();
    return (int) r;
}

TEST (ChoiceRounding, MatchesStdRoundAtHalvesAndLimits)
{
    const float cases[] { 0.0f, -0.0f, 0.49999997f, 0.5f, -0.5f, 1.5f, 2.5f, -2.5f, 8.5f, 8.499999f,
                          4.5f * (1.0f / 9.0f) * 9.0f, 8388607.5f, 8388608.0f, 16777217.0f, 2147483520.0f,
                          2147483648.0f, -2147483648.0f, -2147483904.0f, 1.0e30f, -1.0e30f,
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min() };
    for (const float v : cases)
        EXPECT_EQ (juce::AudioParameterFloatBrantix::roundHalfAway (v), viaStdRound (v)) << "value " << v;
}

// A stride prime to every power of two walks through all exponents, signs and
// mantissa patterns (about 44 million values).
TEST (ChoiceRounding, MatchesStdRoundAcrossTheFloatRange)
{
    std::int64_t mismatches = 0;
    for (std::uint64_t bits = 0; bits <= 0xffffffffull; bits += 97)
    {
        const auto pattern = (std::uint32_t) bits;
        float v;
        std::memcpy (&v, &pattern, sizeof v);
        if (juce::AudioParameterFloatBrantix::roundHalfAway (v) != viaStdRound (v) && ++mismatches <= 5)
            ADD_FAILURE() << "value " << v << " (bits " << std::hex << pattern << ")";
    }
    EXPECT_EQ (mismatches, 0);
}
} // namespace
