#pragma once

#include <array>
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
