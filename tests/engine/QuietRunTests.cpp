// Frames with nothing to update go through the filters in runs, their
// states held in registers; every pair of slopes has its own run. A run must
// give exactly what the full schedule gives frame by frame.

#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <limits>
#include <random>
#include <vector>

namespace
{
using brantix::EngineParameters;
using brantix::Slope;

struct QuietCase
{
    Slope hp, lp;
    float resonance;
    bool stereo;
};

void PrintTo (const QuietCase& c, std::ostream* os)
{
    *os << "slopes " << (int) c.hp << "/" << (int) c.lp << ", resonance " << c.resonance << (c.stereo ? "" : ", mono");
}

// Noise with a few samples the input clamp must catch.
std::vector<float> noisyInput (int frames, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> x ((size_t) frames);
    for (auto& v : x)
        v = noise (random);
    x[1000] = std::numeric_limits<float>::quiet_NaN();
    x[2000] = 50.0f;
    x[3000] = -50.0f;
    return x;
}

// Renders 1.5 s: in 512-frame blocks (quiet runs once the start is over), or
// one frame at a time with a refresh requested before each, which takes the
// full schedule at every frame and designs the same filters again.
std::vector<float> render (const QuietCase& c, bool frameByFrame)
{
    brantix::Engine engine;
    brantix::ParameterStore settings { engine };
    settings.change ([&c] (EngineParameters& p)
    {
        p.hpSlope = c.hp;
        p.lpSlope = c.lp;
        p.hpFreq = 0.35f;
        p.lpFreq = 0.75f;
        p.hpReso = c.resonance;
        p.lpReso = c.resonance;
    });

    const int frames = 72000;
    auto left = noisyInput (frames, 1);
    auto right = noisyInput (frames, 2);
    float* rightData = c.stereo ? right.data() : nullptr;
    const brantix::BlockContext context { {}, 48000.0, 1 };
    const int block = frameByFrame ? 1 : 512;
    for (int done = 0; done < frames; done += block)
    {
        const int n = std::min (block, frames - done);
        if (frameByFrame)
            engine.requestRefresh();
        engine.process (left.data() + done, rightData != nullptr ? rightData + done : nullptr, n, context);
    }
    if (c.stereo)
        left.insert (left.end(), right.begin(), right.end());
    return left;
}

class QuietRuns : public ::testing::TestWithParam<QuietCase>
{
};

TEST_P (QuietRuns, GiveWhatTheFrameByFrameScheduleGivesBitForBit)
{
    const auto runs = render (GetParam(), false);
    const auto frames = render (GetParam(), true);
    ASSERT_EQ (runs.size(), frames.size());
    for (size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ (std::memcmp (&runs[i], &frames[i], sizeof (float)), 0)
            << "sample " << i << ": runs " << runs[i] << ", frame by frame " << frames[i];
}

std::vector<QuietCase> everySlopePair()
{
    const Slope slopes[] { Slope::bypass, Slope::db6, Slope::db12, Slope::db24, Slope::db48 };
    std::vector<QuietCase> cases;
    for (const auto hp : slopes)
        for (const auto lp : slopes)
        {
            cases.push_back ({ hp, lp, 0.0f, true });
            cases.push_back ({ hp, lp, 0.7f, true });
        }
    cases.push_back ({ Slope::db24, Slope::db12, 0.7f, false });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (EverySlopePair, QuietRuns, ::testing::ValuesIn (everySlopePair()),
                          [] (const ::testing::TestParamInfo<QuietCase>& info)
                          {
                              const auto& c = info.param;
                              return "hp" + std::to_string ((int) c.hp) + "_lp" + std::to_string ((int) c.lp)
                                   + (c.resonance > 0.0f ? "_resonant" : "") + (c.stereo ? "" : "_mono");
                          });
} // namespace
