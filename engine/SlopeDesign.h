#pragma once

#include "engine/Modes.h"

#include <cstdint>

namespace brantix
{
// What a slope entry builds: the filter's order and its resonance peak's
// bandwidth in octaves.
struct SlopeDesign
{
    std::int32_t order = 0;
    float bandwidth = 3.0f;
};

constexpr SlopeDesign decodeSlope (Slope slope) noexcept
{
    switch (slope)
    {
        case Slope::db6: return { 1, 2.0f };
        case Slope::db12: return { 2, 1.25f };
        case Slope::db24: return { 4, 0.70710677f };
        case Slope::db48: return { 8, 0.5f };
        case Slope::bypass:
        default: return { 0, 3.0f };
    }
}
} // namespace brantix
