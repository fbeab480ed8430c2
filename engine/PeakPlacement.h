#pragma once

namespace brantix
{
// Where a resonance peak is designed for a requested centre, and how much of
// it is heard. A peak designed at or above half the rate folds back into the
// middle of the spectrum, and near half the rate its design turns into a
// broadband boost. So as the centre rises from 0.4 to 0.45 of the rate the
// peak fades out along a smooth S-curve, and its centre never passes 0.45 of
// the rate: the resonance rises with the cutoff and leaves at the top of the
// band instead of jumping down. Centres below 0.4 of the rate are untouched.
struct PeakPlacement
{
    static constexpr double fadeStart = 0.4;
    static constexpr double fadeEnd = 0.45;

    double frequency;
    float level;  // 0..1, scales the resonance amount
};

inline PeakPlacement placePeak (double sampleRate, double frequency) noexcept
{
    const double ratio = frequency * (1.0 / sampleRate);  // the reciprocal does not wait for the frequency
    if (! (ratio > PeakPlacement::fadeStart))
        return { frequency, 1.0f };
    if (ratio >= PeakPlacement::fadeEnd)
        return { PeakPlacement::fadeEnd * sampleRate, 0.0f };

    const auto t = (float) ((PeakPlacement::fadeEnd - ratio) / (PeakPlacement::fadeEnd - PeakPlacement::fadeStart));
    return { frequency, t * t * (3.0f - 2.0f * t) };
}
} // namespace brantix
