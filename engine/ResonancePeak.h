#pragma once

#include "engine/TwoLanes.h"

namespace brantix
{
// Stereo +20 dB peaking biquad (direct form I). The driver adds the boosted
// band (output minus input) back to the signal as resonance.
class ResonancePeak
{
public:
    ResonancePeak() noexcept = default;

    // Designs the peak at the frequency (Hz) with the bandwidth in octaves.
    // Skipped when the arguments equal those of the current design. The
    // history is kept across designs.
    void setup (double sampleRate, double frequency, double bandwidth) noexcept;

    // Filters one frame in place; passes it unchanged before the first setup.
    void process (double& left, double& right) noexcept;

    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a0 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    // The last two inputs and outputs of each channel.
    Lanes x1 {}, x2 {}, y1 {}, y2 {};
    double lastSampleRate = -1.0;
    double lastFrequency = -1.0;
    double lastGainDb = -1.0;
    double lastBandwidth = -1.0;
    bool configured = false;

private:
    void normalise() noexcept;
    double step (double x, double Lanes::*lane) noexcept;

    // The coefficients multiplied by 1 / a0, as process uses them.
    double nb0 = 0.0;
    double nb1 = 0.0;
    double nb2 = 0.0;
    double na1 = 0.0;
    double na2 = 0.0;
};

// Inline: the driver keeps the frame in registers through the whole chain.
inline double ResonancePeak::step (double x, double Lanes::*lane) noexcept
{
    const double y = nb0 * x + nb1 * (x1.*lane) + nb2 * (x2.*lane) - na1 * (y1.*lane) - na2 * (y2.*lane);
    x2.*lane = x1.*lane;
    x1.*lane = x;
    y2.*lane = y1.*lane;
    y1.*lane = y;
    return y;
}

inline void ResonancePeak::process (double& left, double& right) noexcept
{
    if (! configured)
        return;

    left = step (left, &Lanes::left);
    right = step (right, &Lanes::right);
}
} // namespace brantix
