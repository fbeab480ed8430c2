// signal: the built-in test signal that render plays when it has no --in, as
// a file, so that what went into a render can be heard and analysed too.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "TempOutput.h"
#include "bzf/host/TestSignal.h"
#include "bzf/host/Wav.h"

namespace bzf::tool {

// Reads the options in any order and checks them, then renders the test signal for the asked
// length, block by block, into a stereo 32-bit float WAV that appears at --out only once complete.
int runSignal(const std::vector<std::string>& args)
{
    std::string out;
    long rate = 48000;
    double seconds = kDefaultSeconds;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& { return optionValue(args, i); };
        if (a == "--out")
            out = value();
        else if (a == "--rate")
            rate = parseInteger("--rate", value(), kMinRate, kMaxRate);
        else if (a == "--seconds")
        {
            // parseReal's range starts at 0, so a zero length passes it and is turned away here.
            seconds = parseReal("--seconds", value(), 0.0, kMaxSeconds);
            if (seconds <= 0.0)
                throw UsageError("bad --seconds '" + args[i] + "': must be more than 0");
        }
        else if (!a.empty() && a[0] == '-')
            throw UsageError("unknown option '" + a + "'");
        else
            throw UsageError("unexpected argument '" + a + "'");
    }
    if (out.empty())
        throw UsageError("signal needs --out FILE");

    // The length is rounded to whole frames: 1.5 s at 44100 Hz gives 66150 frames, and a length
    // under half a frame rounds to 0, so no block is written.
    const auto totalFrames = static_cast<std::size_t>(std::llround(seconds * static_cast<double>(rate)));
    // Checked before the temporary file exists, so a too-long request leaves nothing on disk; the
    // limit in the message is whole seconds, truncated by the integer division.
    if (totalFrames > host::WavFloat32Writer::maxFrames(2))
        throw UsageError("cannot write " + std::to_string(seconds) + " s: a stereo WAV file holds at most "
                         + std::to_string(static_cast<long long>(host::WavFloat32Writer::maxFrames(2) / rate))
                         + " s at this rate");

    // The writer goes to the hidden temporary path; if anything below throws, the TempOutput
    // destructor removes it and --out stays untouched.
    TempOutput temp(out);
    host::WavFloat32Writer writer(temp.path(), 2, static_cast<double>(rate));
    host::TestSignal signal(static_cast<double>(rate), totalFrames);
    constexpr std::size_t kBlock = 4096;
    std::vector<float> left(kBlock), right(kBlock);
    float* channels[2] = { left.data(), right.data() };
    // The last block is shorter: 10000 frames go out as 4096, 4096 and 1808.
    for (std::size_t pos = 0; pos < totalFrames; pos += kBlock)
    {
        const std::size_t n = std::min(kBlock, totalFrames - pos);
        signal.render(left.data(), right.data(), n);
        writer.write(channels, n);
    }
    // The writer is finished before the rename, so the file that appears under --out is the
    // finished one.
    writer.finish();
    temp.commit();
    // The printed length comes from the rounded frame count, not from the asked seconds.
    std::printf("wrote %.3f s of the test signal (%zu frames, 2 channels, %ld Hz) to %s\n",
                static_cast<double>(totalFrames) / static_cast<double>(rate), totalFrames, rate, out.c_str());
    return 0;
}

} // namespace bzf::tool
