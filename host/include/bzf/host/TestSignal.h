// The built-in render source: a deterministic stereo saw chord plus noise,
// bright enough that any filter on it is plainly audible.
#pragma once

#include "bzf/host/Wav.h"

namespace bzf::host {

inline constexpr double kTestSignalPeak = 0.25; // -12 dBFS

AudioData makeTestSignal(double sampleRate, double seconds);

} // namespace bzf::host
