// Drives brantix::Engine as a host drives the plug-in: a transport report and
// a block of frames at a time, settings written between blocks.
#pragma once

#include "engine/Engine.h"
#include "engine/ParameterStore.h"
#include "tests/support/EngineProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine_test
{
constexpr double pi = 3.14159265358979323846;

// Cutoff position of a frequency on the 5 * 8000^p Hz scale.
inline float cutoffAt (double hz)
{
    return (float) (std::log (hz / 5.0) / std::log (8000.0));
}

struct EngineHarness
{
    static constexpr double rate = 48000.0;

    brantix::Engine engine;
    brantix::ParameterStore settings { engine };

    // What the host reports at the next block; the position moves on between
    // blocks while it plays, as a host's does.
    brantix::TransportReport head;

    EngineHarness() { head.answered = true; }

    // Processes `frames` frames of a constant `level` in blocks and returns
    // the left output.
    std::vector<float> run (int frames, int blockSize = 512, float level = 0.0f)
    {
        std::vector<float> out;
        out.reserve ((size_t) frames);
        std::vector<float> left, right;
        int done = 0;
        while (done < frames)
        {
            const int n = std::min (blockSize, frames - done);
            left.assign ((size_t) n, level);
            right.assign ((size_t) n, level);
            engine.process (left.data(), right.data(), n, { head, rate, 1 });
            out.insert (out.end(), left.begin(), left.end());
            if (head.playing)
                head.ppq += n * head.bpm / 60.0 / rate;
            done += n;
        }
        return out;
    }

    // Processes `input` on both channels in blocks and returns the left output.
    std::vector<float> run (const std::vector<float>& input, int blockSize = 512)
    {
        std::vector<float> out (input), right (input);
        for (size_t done = 0; done < input.size(); done += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, input.size() - done);
            engine.process (out.data() + done, right.data() + done, n, { head, rate, 1 });
            if (head.playing)
                head.ppq += n * head.bpm / 60.0 / rate;
        }
        return out;
    }

    const brantix::Lfo& lfo (int k) const noexcept { return brantix::EngineProbe::lfo (engine, k); }
    const brantix::Glides& glides() const noexcept { return brantix::EngineProbe::glides (engine); }
    std::int64_t updates() const noexcept { return brantix::EngineProbe::updates (engine); }
};
} // namespace engine_test
