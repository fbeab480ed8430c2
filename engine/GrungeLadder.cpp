#include "engine/GrungeLadder.h"

#include "engine/FilterSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brantix
{
using filter_support::pi;

void GrungeLadder::setup (double sampleRate, double frequency, std::uint32_t stageCount, bool highpass,
                          double driveAmount) noexcept
{
    // Zero or negative rates and frequencies put the pole on or outside the
    // unit circle, and NaN or infinite ones make it NaN; keep the current
    // design rather than let the state run away.
    if (! filter_support::isUsableSampleRate (sampleRate) || ! filter_support::isUsableFrequency (frequency)
        || ! std::isfinite (driveAmount))
        return;

    isHighpass = highpass;
    stages = std::min (stageCount, maxStages);

    const double omega = 2.0 * pi * frequency;
    if (omega + 2.0 * sampleRate != 0.0)
        pole = (2.0 * sampleRate - omega) / (2.0 * sampleRate + omega);
    else
        pole = 0.0;
    // Above rate / pi the pole would turn negative: the stages would then boost
    // the top of the spectrum instead of passing it (a lowpass at 40 kHz and a
    // 44.1 kHz rate adds over 70 dB near half the rate). Such cutoffs behave
    // as the fully open limit, where the pole is 0.
    if (pole < 0.0)
        pole = 0.0;

    const double squared = driveAmount * driveAmount;
    drive = (highpass ? 15.0 : 80.0) * (squared * squared);

    // A drive so large that it overflows would make inf * 0 = NaN on a
    // still signal; the largest finite drive behaves the same otherwise.
    drive = std::min (drive, std::numeric_limits<double>::max());
    drivePole = drive * pole;
    outputGain = highpass ? pole * pole : 1.0 - pole;
}
} // namespace brantix
