#include "bzf/host/TestSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bzf::host {

namespace {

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

AudioData makeTestSignal(double sampleRate, double seconds)
{
    AudioData audio;
    audio.sampleRate = sampleRate;
    const auto frames = static_cast<std::size_t>(std::max(0.0, std::round(seconds * sampleRate)));
    audio.channels.assign(2, std::vector<float>(frames));

    // A minor chord over two octaves; the channels are detuned against each
    // other so the stereo image moves.
    const double notes[] = { 110.0, 130.81, 164.81, 220.0, 329.63 };
    const double detune[2] = { 0.998, 1.002 };
    std::uint32_t noise = 0x1234567u;
    const double fade = 0.01 * sampleRate;

    for (int c = 0; c < 2; ++c)
    {
        double phase[5] = { 0.0, 0.1, 0.2, 0.3, 0.4 };
        for (std::size_t f = 0; f < frames; ++f)
        {
            double s = 0.0;
            for (int k = 0; k < 5; ++k)
            {
                const double dt = notes[k] * detune[c] / sampleRate;
                s += (2.0 * phase[k] - 1.0) - polyBlep(phase[k], dt);
                phase[k] += dt;
                if (phase[k] >= 1.0)
                    phase[k] -= 1.0;
            }
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const double white = static_cast<double>(noise) / 4294967296.0 * 2.0 - 1.0;
            s = s / 5.0 + 0.3 * white;

            const double position = static_cast<double>(f);
            const double remaining = static_cast<double>(frames - 1 - f);
            s *= std::min({ 1.0, position / fade, remaining / fade });
            audio.channels[c][f] = static_cast<float>(s);
        }
    }

    float peak = 0.0f;
    for (const auto& ch : audio.channels)
        for (float v : ch)
            peak = std::max(peak, std::fabs(v));
    if (peak > 0.0f)
        for (auto& ch : audio.channels)
            for (float& v : ch)
                v = static_cast<float>(v * (kTestSignalPeak / peak));
    return audio;
}

} // namespace bzf::host
