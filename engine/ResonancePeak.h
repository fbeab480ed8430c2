#pragma once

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
    double x1Left = 0.0;
    double x2Left = 0.0;
    double y1Left = 0.0;
    double y2Left = 0.0;
    double x1Right = 0.0;
    double x2Right = 0.0;
    double y1Right = 0.0;
    double y2Right = 0.0;
    double lastSampleRate = -1.0;
    double lastFrequency = -1.0;
    double lastGainDb = -1.0;
    double lastBandwidth = -1.0;
    bool configured = false;

private:
    void normalise() noexcept;

    // The coefficients multiplied by 1 / a0, as process uses them.
    double nb0 = 0.0;
    double nb1 = 0.0;
    double nb2 = 0.0;
    double na1 = 0.0;
    double na2 = 0.0;
};

// Inline: the driver keeps the frame in registers through the whole chain.
inline void ResonancePeak::process (double& left, double& right) noexcept
{
    if (! configured)
        return;

    const double yl = nb0 * left + nb1 * x1Left + nb2 * x2Left - na1 * y1Left - na2 * y2Left;
    x2Left = x1Left;
    x1Left = left;
    y2Left = y1Left;
    y1Left = yl;
    left = yl;

    const double yr = nb0 * right + nb1 * x1Right + nb2 * x2Right - na1 * y1Right - na2 * y2Right;
    x2Right = x1Right;
    x1Right = right;
    y2Right = y1Right;
    y1Right = yr;
    right = yr;
}
