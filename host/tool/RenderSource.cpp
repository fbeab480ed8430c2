/*
 * Implements the render options shared by the host tools and the audio they feed in: command-line
 * parsing with range checks, queries on the sorted list of bypass switch frames, and RenderSource,
 * which picks the rate and length from the options and input file, then supplies input one block
 * at a time either from the file or from a generated test signal.
 */
#include "RenderSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Commands.h"

namespace bzf::tool {

// Returns false, leaving i alone, for anything that is not a render option, so the caller can
// handle it.
bool takeRenderOption(const std::vector<std::string>& args, std::size_t& i, RenderOptions& o)
{
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return optionValue(args, i); };
    if (a == "--in")
        o.in = value();
    else if (a == "--out")
        o.out = value();
    else if (a == "--rate")
        o.rate = parseInteger("--rate", value(), kMinRate, kMaxRate);
    else if (a == "--block")
        o.block = parseInteger("--block", value(), 1, kMaxBlock);
    else if (a == "--seconds")
    {
        o.seconds = parseReal("--seconds", value(), 0.0, kMaxSeconds);
        // The parsed range allows 0, so zero is rejected here; args[i] is the value at this point,
        // as value() has moved i onto it.
        if (o.seconds <= 0.0)
            throw UsageError("bad --seconds '" + args[i] + "': must be more than 0");
    }
    else if (a == "--play")
        o.playTempo = parseReal("--play", value(), kMinTempo, kMaxTempo);
    else if (a == "--bypass-switch")
    {
        const auto frame = static_cast<std::size_t>(
            parseInteger("--bypass-switch", value(), 0, std::numeric_limits<long>::max()));
        // Requiring strictly rising frames keeps the list sorted and free of duplicates, which the
        // binary searches below depend on.
        if (!o.bypassSwitches.empty() && frame <= o.bypassSwitches.back())
            throw UsageError("bad --bypass-switch '" + args[i] + "': switches must come in rising frames");
        o.bypassSwitches.push_back(frame);
    }
    else
        return false;
    return true;
}

bool bypassedAt(const RenderOptions& o, std::size_t pos)
{
    const auto passed = std::upper_bound(o.bypassSwitches.begin(), o.bypassSwitches.end(), pos);
    // Counts the switches at or before pos, and an odd count means on: with switches {100, 300},
    // frame 99 is off, 100 to 299 on, 300 off.
    return (passed - o.bypassSwitches.begin()) % 2 == 1;
}

bool bypassSwitchesAt(const RenderOptions& o, std::size_t pos)
{
    return std::binary_search(o.bypassSwitches.begin(), o.bypassSwitches.end(), pos);
}

std::size_t framesBeforeSwitch(const RenderOptions& o, std::size_t pos, std::size_t maxFrames)
{
    const auto next = std::upper_bound(o.bypassSwitches.begin(), o.bypassSwitches.end(), pos);
    // Looks for the first switch strictly after pos; with switches {100, 300}, pos 100 and
    // maxFrames 512 give 200.
    return next == o.bypassSwitches.end() ? maxFrames : std::min(maxFrames, *next - pos);
}

RenderSource::RenderSource(const RenderOptions& o)
{
    rate_ = o.rate > 0 ? static_cast<double>(o.rate) : 48000.0;
    if (!o.in.empty())
    {
        input_ = host::readWav(o.in);
        if (o.rate > 0 && static_cast<long>(input_.sampleRate) != o.rate)
            throw UsageError("input '" + o.in + "' is " + std::to_string(static_cast<long>(input_.sampleRate))
                             + " Hz but --rate is " + std::to_string(o.rate) + " (no resampling is done)");
        if (input_.sampleRate < kMinRate || input_.sampleRate > kMaxRate)
            throw host::HostError("input '" + o.in + "' has an unsupported sample rate");
        rate_ = input_.sampleRate;
    }
    seconds_ = o.seconds > 0.0 ? o.seconds
             : !o.in.empty()   ? static_cast<double>(input_.numFrames()) / rate_
                               : kDefaultSeconds;
    // An explicit length or the test signal rounds seconds times rate, so 1.5 s at 44100 Hz is
    // 66150 frames; otherwise the file's exact frame count is used, with no round trip through
    // seconds. A length past the file's end is padded with silence by fill.
    totalFrames_ = static_cast<std::size_t>(
        o.seconds > 0.0 || o.in.empty() ? std::llround(seconds_ * rate_) : static_cast<long long>(input_.numFrames()));
    if (totalFrames_ == 0)
        throw host::HostError("nothing to render: the input is empty");
    if (o.in.empty())
        testSignal_.emplace(rate_, totalFrames_);
}

void RenderSource::checkFits(int numOutputs) const
{
    const std::size_t maxFrames = host::WavFloat32Writer::maxFrames(numOutputs);
    if (totalFrames_ > maxFrames)
        throw UsageError("cannot render " + std::to_string(seconds_) + " s: a WAV file of "
                         + std::to_string(numOutputs) + " channels holds at most "
                         + std::to_string(static_cast<long long>(maxFrames / rate_)) + " s at this rate");
}

void RenderSource::fill(std::vector<std::vector<float>>& channels, std::size_t numInputs, std::size_t pos,
                        std::size_t n)
{
    // pos and numInputs are not passed to the test signal; it fills the first n frames of channels
    // 0 and 1 and the rest are zeroed.
    if (testSignal_)
    {
        testSignal_->render(channels[0].data(), channels[1].data(), n);
        for (std::size_t c = 2; c < channels.size(); ++c)
            std::fill_n(channels[c].begin(), n, 0.0f);
        return;
    }
    for (std::size_t c = 0; c < channels.size(); ++c)
    {
        const std::size_t source = input_.numChannels() == 1 && c < 2 ? 0 : c;
        float* dst = channels[c].data();
        for (std::size_t f = 0; f < n; ++f)
        {
            const std::size_t at = pos + f;
            dst[f] = c < numInputs && source < static_cast<std::size_t>(input_.numChannels()) && at < input_.numFrames()
                   ? input_.channels[source][at]
                   : 0.0f;
        }
    }
}

} // namespace bzf::tool
