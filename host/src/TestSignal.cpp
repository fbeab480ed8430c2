#include "bzf/host/TestSignal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bzf::host {

namespace {

// A minor chord over two octaves; the channels are detuned against each
// other so the stereo image moves.
constexpr double kNotes[5] = { 110.0, 130.81, 164.81, 220.0, 329.63 };
constexpr double kDetune[2] = { 0.998, 1.002 };
constexpr double kNoiseLevel = 0.3;
constexpr double kCalibrationSeconds = 10.0;

// Band-limiting correction for a naive saw at phase discontinuities.
double polyBlep(double t, double dt)
{
    if (t < dt)
    {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt)
    {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

TestSignal::TestSignal(double sampleRate, std::size_t totalFrames) : sampleRate_(sampleRate), total_(totalFrames)
{
    auto reset = [this] {
        position_ = 0;
        for (auto& channel : phase_)
            for (int k = 0; k < 5; ++k)
                channel[k] = 0.1 * k;
        noise_[0] = 0x1234567u;
        noise_[1] = 0x7654321u;
    };

    // The level is set from the first seconds, which is all of any short
    // render, so the peak lands on -12 dBFS exactly there and close to it
    // on longer ones.
    reset();
    gain_ = 1.0;
    const auto calibration = std::min<std::size_t>(total_, static_cast<std::size_t>(kCalibrationSeconds * sampleRate));
    std::vector<float> l(calibration), r(calibration);
    render(l.data(), r.data(), calibration);
    float peak = 0.0f;
    for (std::size_t i = 0; i < calibration; ++i)
        peak = std::max({ peak, std::fabs(l[i]), std::fabs(r[i]) });
    gain_ = peak > 0.0f ? kTestSignalPeak / peak : 1.0;
    reset();
}

double TestSignal::next(int c)
{
    double s = 0.0;
    for (int k = 0; k < 5; ++k)
    {
        double& phase = phase_[c][k];
        const double dt = kNotes[k] * kDetune[c] / sampleRate_;
        s += (2.0 * phase - 1.0) - polyBlep(phase, dt);
        phase += dt;
        if (phase >= 1.0)
            phase -= 1.0;
    }
    std::uint32_t& n = noise_[c];
    n ^= n << 13;
    n ^= n >> 17;
    n ^= n << 5;
    const double white = static_cast<double>(n) / 4294967296.0 * 2.0 - 1.0;
    return s / 5.0 + kNoiseLevel * white;
}

void TestSignal::render(float* left, float* right, std::size_t frames)
{
    const double fade = 0.01 * sampleRate_;
    float* out[2] = { left, right };
    for (std::size_t f = 0; f < frames; ++f, ++position_)
    {
        if (position_ >= total_)
        {
            left[f] = right[f] = 0.0f;
            continue;
        }
        // Short fades keep the ends free of clicks.
        const double envelope = std::min({ 1.0, static_cast<double>(position_) / fade,
                                           static_cast<double>(total_ - 1 - position_) / fade });
        for (int c = 0; c < 2; ++c)
            out[c][f] = static_cast<float>(next(c) * envelope * gain_);
    }
}

AudioData makeTestSignal(double sampleRate, double seconds)
{
    AudioData audio;
    audio.sampleRate = sampleRate;
    const auto frames = static_cast<std::size_t>(std::max(0.0, std::round(seconds * sampleRate)));
    audio.channels.assign(2, std::vector<float>(frames));
    TestSignal signal(sampleRate, frames);
    signal.render(audio.channels[0].data(), audio.channels[1].data(), frames);
    return audio;
}

} // namespace bzf::host
