#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/TwoLanes.h"

namespace brantix
{
// Stereo cascade of up to eight one-pole stages whose coefficient falls as the
// signal moves fast: a slew-limited, distorting highpass or lowpass. No
// resonance feedback. No allocation.
class GrungeLadder
{
public:
    static constexpr std::uint32_t maxStages = 8;

    GrungeLadder() noexcept = default;

    // drive is 0..1; the nonlinearity grows with its fourth power. Stage state
    // is never reset: stages that drop out resume from their state when the
    // order grows again.
    void setup (double sampleRate, double frequency, std::uint32_t stageCount, bool highpass, double driveAmount) noexcept;

    // Filters one frame in place.
    void process (double& left, double& right) noexcept;

    bool isHighpass = false;
    std::uint32_t stages = 0;
    double pole = 0.0;
    double oneMinusPole = 0.0;
    double drive = 1.0;
    std::array<Lanes, maxStages> state {};

private:
    double processHighpass (double x, double Lanes::*lane) noexcept;
    double processLowpass (double x, double Lanes::*lane) noexcept;
};

// Inline: the driver keeps the frame in registers through the whole chain.
inline double GrungeLadder::processHighpass (double x, double Lanes::*lane) noexcept
{
    for (std::uint32_t i = 0; i < stages; ++i)
    {
        const double f = oneMinusPole * x + pole * (state[i].*lane);
        const double d = std::fabs (x - f);
        (state[i].*lane) = f;
        const double c = pole / (drive * d + 1.0);
        x = x - (c * f + (1.0 - c) * x);
    }
    return x;
}

inline double GrungeLadder::processLowpass (double x, double Lanes::*lane) noexcept
{
    for (std::uint32_t i = 0; i < stages; ++i)
    {
        const double f = oneMinusPole * x + pole * (state[i].*lane);
        const double d = std::fabs (x - f);
        const double c = oneMinusPole / (drive * d + 1.0);
        const double out = (1.0 - c) * (state[i].*lane) + c * x;
        (state[i].*lane) = out;
        x = out;
    }
    return x;
}

inline void GrungeLadder::process (double& left, double& right) noexcept
{
    if (isHighpass)
    {
        left = processHighpass (left, &Lanes::left);
        right = processHighpass (right, &Lanes::right);
    }
    else
    {
        left = processLowpass (left, &Lanes::left);
        right = processLowpass (right, &Lanes::right);
    }
}
} // namespace brantix
