// A host's bypass switch (effSetBypass between blocks) through the built
// module: the output moves between the processed tone and the input without a
// step larger than the tone's own, in either direction, in mono and stereo;
// and the engine runs on while bypassed, so that once a fade is over the
// output is exactly what an instance never bypassed gives.

#include "ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

// Named: the program compiles as one source with the other sound tests.
namespace bypass_switch_test
{

using namespace module_test;

constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr size_t fadeFrames = 480;  // 10 ms

struct BypassCase
{
    const char* name;
    std::vector<std::pair<std::string, float>> settings;
    bool startsBypassed;          // the host switches bypass on before the first block
    std::vector<size_t> switches;  // then switches it at these frames after the first one
};

void PrintTo (const BypassCase& c, std::ostream* os)
{
    *os << c.name;
}

// The tone the steps are measured on: 1 kHz at 0.5.
std::vector<float> tone (size_t frames)
{
    std::vector<float> x (frames);
    for (size_t i = 0; i < frames; ++i)
        x[i] = 0.5f * (float) std::sin (2.0 * pi * 1000.0 * (double) i / rate);
    return x;
}

double largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    double step = 0.0;
    for (size_t i = std::max (from, (size_t) 1); i < to; ++i)
        step = std::max (step, (double) std::abs (x[i] - x[i - 1]));
    return step;
}

// Renders `in` on every input in blocks of `block` frames, cut at the
// switches (as the host tools cut them): on at the first, off at the second,
// and so on; thrown only when asked, so that both renders get the same blocks.
std::vector<std::vector<float>> render (const BypassCase& c, int channels, const std::vector<float>& in,
                                        const std::vector<size_t>& switches, bool switching)
{
    auto plugin = Plugin::load (BZF_MODULE_PATH, rate, block);
    plugin->open();
    plugin->setSampleRate (rate);
    plugin->setBlockSize (block);
    if (channels == 1)
        EXPECT_TRUE (plugin->setSpeakerArrangement (bzf::host::makeSpeakerArrangement (1),
                                                    bzf::host::makeSpeakerArrangement (1)));
    for (const auto& [id, value] : c.settings)
        plugin->setParameter (indexOf (*plugin, id), value);
    plugin->mainsOn();
    plugin->startProcess();
    VstSpeakerArrangement inputs {}, outputs {};
    EXPECT_TRUE (plugin->speakerArrangement (inputs, outputs));
    EXPECT_EQ (outputs.numChannels, channels);

    // The effect keeps two pins whatever the arrangement: the second one of a
    // mono arrangement is left out of the checks.
    std::vector<std::vector<float>> out (2, std::vector<float> (in.size()));
    size_t switched = 0;
    for (size_t pos = 0, n = 0; pos < in.size(); pos += n)
    {
        n = std::min ((size_t) block, in.size() - pos);
        if (switched < switches.size() && switches[switched] == pos)
        {
            if (switching)
                EXPECT_TRUE (plugin->setBypass (switched % 2 == 0));
            ++switched;
        }
        if (switched < switches.size())
            n = std::min (n, switches[switched] - pos);

        float* ins[2] { const_cast<float*> (in.data()) + pos, const_cast<float*> (in.data()) + pos };
        float* outs[2] { out[0].data() + pos, out[1].data() + pos };
        plugin->processReplacing (ins, outs, (int) n);
    }
    return out;
}

class BypassSwitch : public ::testing::TestWithParam<std::tuple<BypassCase, int>> {};

TEST_P (BypassSwitch, FadesWithoutAStepAndKeepsTheEngineRunning)
{
    const auto& [c, channels] = GetParam();
    const auto in = tone ((size_t) (0.5 * rate));

    // The first switch where a cut would step furthest: at the frame, within
    // a period of the tone after 0.3 s, where the processed tone lies furthest
    // from the input.
    const auto plain = render (c, channels, in, {}, false);
    size_t at = 0;
    double widest = 0.0;
    for (size_t i = (size_t) (0.3 * rate); i < (size_t) (0.3 * rate) + 48; ++i)
        if (std::abs (plain[0][i] - in[i]) > widest)
            widest = std::abs (plain[0][i] - in[i]), at = i;
    EXPECT_GT (widest, 0.1) << "the setting must sound different from the input, or a cut would do";

    std::vector<size_t> switches;
    if (c.startsBypassed)
        switches.push_back (0);
    for (const auto offset : c.switches)
        switches.push_back (at + offset);
    const auto switched = render (c, channels, in, switches, true);
    const auto processed = render (c, channels, in, switches, false);

    // From 0.2 s on: the filters' own start on the tone is over.
    const size_t from = (size_t) (0.2 * rate);
    const double own = largestStep (in, from, in.size());
    const size_t settled = switches.back() + fadeFrames + 1;
    const bool endsBypassed = switches.size() % 2 == 1;
    for (int ch = 0; ch < channels; ++ch)
    {
        const auto& out = switched[(size_t) ch];
        const double ratio = largestStep (out, from, in.size()) / own;
        RecordProperty ("step_ratio_channel_" + std::to_string (ch), std::to_string (ratio));
        EXPECT_LE (ratio, 1.5) << "channel " << ch;

        const auto& expected = endsBypassed ? in : processed[(size_t) ch];
        EXPECT_TRUE (std::equal (out.begin() + (long) settled, out.end(), expected.begin() + (long) settled))
            << "channel " << ch << (endsBypassed ? ": the input" : ": the never bypassed output") << " after the fade";
    }
}

const float highpass800 = positionOf (800.0), lowpass1k = positionOf (1000.0);

INSTANTIATE_TEST_SUITE_P (
    Table, BypassSwitch,
    ::testing::Combine (
        ::testing::Values (
            BypassCase { "onOverASteepHighpass", { { "hp_freq", highpass800 }, { "hp_mode", choice (4) } }, false, { 0 } },
            BypassCase { "offOverASteepLowpass", { { "lp_freq", lowpass1k }, { "lp_mode", choice (4) } }, true, { 0 } },
            BypassCase { "backWithinTheFade", { { "hp_freq", highpass800 }, { "hp_mode", choice (4) } }, false, { 0, 200 } },
            BypassCase { "onAgainWithinTheFade", { { "lp_freq", lowpass1k }, { "lp_mode", choice (4) } }, true,
                         { 0, 300 } }),
        ::testing::Values (1, 2)),
    [] (const ::testing::TestParamInfo<std::tuple<BypassCase, int>>& info)
    { return std::string (std::get<0> (info.param).name) + (std::get<1> (info.param) == 1 ? "Mono" : "Stereo"); });

} // namespace bypass_switch_test
