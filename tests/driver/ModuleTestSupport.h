// Helpers for tests that load the built module through the VST2 host library.
#pragma once

#include "bzf/host/Plugin.h"
#include "bzf/host/SettingsChunk.h"

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace module_test
{

using bzf::host::Plugin;

// Opened, set to the rate and the largest block, and switched on.
inline std::unique_ptr<Plugin> loadModule (double rate, int maxBlock)
{
    auto plugin = Plugin::load (BZF_MODULE_PATH, rate, maxBlock);
    plugin->open();
    plugin->setSampleRate (rate);
    plugin->setBlockSize (maxBlock);
    plugin->mainsOn();
    plugin->startProcess();
    return plugin;
}

// Host index of a parameter ID, from the settings chunk.
inline int indexOf (Plugin& plugin, const std::string& id)
{
    const auto ids = bzf::host::parameterIdsFromChunk (plugin.chunk (false), plugin.numParams());
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return (int) i;
    throw std::runtime_error ("no parameter " + id);
}

// Host indexes of the parameters the tests set.
struct Indexes
{
    explicit Indexes (Plugin& p)
        : hpFreq (indexOf (p, "hp_freq")), hpReso (indexOf (p, "hp_reso")), hpMode (indexOf (p, "hp_mode")),
          lpFreq (indexOf (p, "lp_freq")), lpReso (indexOf (p, "lp_reso")), lpMode (indexOf (p, "lp_mode")),
          filtMode (indexOf (p, "filtmode"))
    {
    }

    int hpFreq, hpReso, hpMode, lpFreq, lpReso, lpMode, filtMode;
};

inline float choice (int index)
{
    return (float) index / 9.0f;
}

// Normalised cutoff position of a frequency: 5 * 8000^p Hz.
inline float positionOf (double hz)
{
    return (float) (std::log (hz / 5.0) / std::log (8000.0));
}

struct Stereo
{
    std::vector<float> left, right;

    size_t size() const { return left.size(); }
};

inline Stereo noise (size_t frames, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    Stereo s { std::vector<float> (frames), std::vector<float> (frames) };
    for (size_t i = 0; i < frames; ++i)
    {
        s.left[i] = uniform (generator);
        s.right[i] = uniform (generator);
    }
    return s;
}

// One block through processReplacing, frames `start` .. `start + frames` of
// `in` into the same frames of `out`. An empty block goes straight to the
// effect, as some hosts send them.
inline void processBlock (Plugin& plugin, const Stereo& in, Stereo& out, size_t start, int frames)
{
    float* ins[] { const_cast<float*> (in.left.data()) + start, const_cast<float*> (in.right.data()) + start };
    float* outs[] { out.left.data() + start, out.right.data() + start };
    if (frames == 0)
    {
        float dummyIn[1] {}, dummyOut[1] {};
        float* emptyIns[] { dummyIn, dummyIn };
        float* emptyOuts[] { dummyOut, dummyOut };
        plugin.effect()->processReplacing (plugin.effect(), emptyIns, emptyOuts, 0);
        return;
    }
    plugin.processReplacing (ins, outs, frames);
}

inline Stereo process (Plugin& plugin, const Stereo& in, int blockSize)
{
    Stereo out { std::vector<float> (in.size()), std::vector<float> (in.size()) };
    for (size_t start = 0; start < in.size(); start += (size_t) blockSize)
        processBlock (plugin, in, out, start, (int) std::min ((size_t) blockSize, in.size() - start));
    return out;
}

} // namespace module_test
