#pragma once

// What the host tools' render commands share: their options, with the same
// limits in every tool so that a command line means the same in each, and
// the audio they play.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bzf/host/TestSignal.h"
#include "bzf/host/Wav.h"

namespace bzf::tool {

inline constexpr long kMaxBlock = 65536;
inline constexpr double kMinTempo = 10.0;
inline constexpr double kMaxTempo = 999.0;

struct RenderOptions
{
    std::string in;
    std::string out;
    long rate = 0; // 0: from the input file, else 48000
    long block = 512;
    double seconds = -1.0;
    double playTempo = 0.0; // > 0: the host plays from the song start at this tempo
    // Frames at which the host switches its bypass: on at the first, off at
    // the second, and so on; each starts a block of its own.
    std::vector<std::size_t> bypassSwitches;
};

// Whether the host has its bypass on at frame `pos`, and whether it switches
// there; the frames of the block starting at `pos` (at most `maxFrames`),
// which ends before the next switch.
bool bypassedAt(const RenderOptions& o, std::size_t pos);
bool bypassSwitchesAt(const RenderOptions& o, std::size_t pos);
std::size_t framesBeforeSwitch(const RenderOptions& o, std::size_t pos, std::size_t maxFrames);

// Takes args[i] (and its value, moving i onto it) when it is one of the
// options above; throws UsageError on a bad value.
bool takeRenderOption(const std::vector<std::string>& args, std::size_t& i, RenderOptions& o);

// The input file, or the built-in test signal generated as the render goes.
class RenderSource
{
public:
    // Reads and checks the input; throws UsageError or HostError.
    explicit RenderSource(const RenderOptions& o);

    double rate() const { return rate_; }
    std::size_t totalFrames() const { return totalFrames_; }
    // Throws UsageError when the render would not fit in a WAV file.
    void checkFits(int numOutputs) const;

    // Frames [pos, pos + n) into every channel: a mono file feeds a stereo
    // input pair, otherwise file channel i feeds input i; inputs beyond the
    // file's channels, and channels from numInputs on, get silence. The test
    // signal fills the first two channels.
    void fill(std::vector<std::vector<float>>& channels, std::size_t numInputs, std::size_t pos, std::size_t n);

private:
    host::AudioData input_;
    std::optional<host::TestSignal> testSignal_;
    double rate_ = 48000.0;
    double seconds_ = 0.0;
    std::size_t totalFrames_ = 0;
};

} // namespace bzf::tool
