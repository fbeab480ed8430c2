#pragma once

#include <array>
#include <cmath>
#include <cstdint>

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
    std::array<double, maxStages> stateLeft {};
    std::array<double, maxStages> stateRight {};

private:
    double processHighpass (double x, std::array<double, maxStages>& state) const noexcept;
    double processLowpass (double x, std::array<double, maxStages>& state) const noexcept;
};

// Inline: the driver keeps the frame in registers through the whole chain.
inline double GrungeLadder::processHighpass (double x, std::array<double, maxStages>& state) const noexcept
{
    for (std::uint32_t i = 0; i < stages; ++i)
    {
        const double f = oneMinusPole * x + pole * state[i];
        const double d = std::fabs (x - f);
        state[i] = f;
        const double c = pole / (drive * d + 1.0);
        x = x - (c * f + (1.0 - c) * x);
    }
    return x;
}

inline double GrungeLadder::processLowpass (double x, std::array<double, maxStages>& state) const noexcept
{
    for (std::uint32_t i = 0; i < stages; ++i)
    {
        const double f = oneMinusPole * x + pole * state[i];
        const double d = std::fabs (x - f);
        const double c = oneMinusPole / (drive * d + 1.0);
        const double out = (1.0 - c) * state[i] + c * x;
        state[i] = out;
        x = out;
    }
    return x;
}

inline void GrungeLadder::process (double& left, double& right) noexcept
{
    if (isHighpass)
    {
        left = processHighpass (left, stateLeft);
        right = processHighpass (right, stateRight);
    }
    else
    {
        left = processLowpass (left, stateLeft);
        right = processLowpass (right, stateRight);
    }
}
