// The host against independent modules from Debian packages: one exporting
// VSTPluginMain (lsp-plugins-vst), one exporting only main (zynaddsubfx-vst).

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "bzf/host/Plugin.h"
#include "bzf/host/TestSignal.h"

using bzf::host::Plugin;

namespace {

// Fixed install paths of the packaged modules; when a file is absent, the tests fail or skip
// through BZF_REQUIRE_SYSTEM_MODULE.
const char* const kLspEqualizer = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so";
const char* const kZynFilter = "/usr/lib/vst/ZynDynamicFilter.so";

// Checks the identity, and that every parameter has a name and a normalised value from 0 to 1. The
// ASSERT on the parameter count returns only from this helper, not from the calling test.
void expectSaneIdentity(Plugin& p, const char* entry)
{
    EXPECT_EQ(p.module().entryName(), entry);
    EXPECT_EQ(p.effect()->magic, kEffectMagic);
    EXPECT_FALSE(p.effectName().empty());
    EXPECT_EQ(p.numInputs(), 2);
    EXPECT_EQ(p.numOutputs(), 2);
    ASSERT_GT(p.numParams(), 0);
    for (int i = 0; i < p.numParams(); ++i)
    {
        EXPECT_FALSE(p.parameterName(i).empty()) << "parameter " << i;
        const float v = p.parameter(i);
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << "parameter " << i << " = " << v;
    }
}

// Renders the test signal and returns the right channel.
std::vector<float> render(Plugin& p, double rate, int block, double seconds)
{
    const auto signal = bzf::host::makeTestSignal(rate, seconds);
    const std::size_t frames = signal.numFrames();
    // The same fixed-size block buffers are reused for every call. Only the first n output frames
    // are copied out, so stale samples past n in a short last block never reach the result.
    std::vector<std::vector<float>> in(2, std::vector<float>(static_cast<std::size_t>(block)));
    std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<std::size_t>(block)));
    float* inPtrs[] = { in[0].data(), in[1].data() };
    float* outPtrs[] = { out[0].data(), out[1].data() };
    std::vector<float> result;
    for (std::size_t pos = 0; pos < frames; pos += static_cast<std::size_t>(block))
    {
        // The last block may be shorter: if the signal holds 48000 frames, 512-frame blocks leave
        // 48000 - 93 * 512 = 384 frames at the end.
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), frames - pos));
        for (int c = 0; c < 2; ++c)
            std::copy_n(signal.channels[static_cast<std::size_t>(c)].begin() + static_cast<std::ptrdiff_t>(pos), n,
                        in[static_cast<std::size_t>(c)].begin());
        p.processReplacing(inPtrs, outPtrs, n);
        result.insert(result.end(), out[1].begin(), out[1].begin() + n);
    }
    return result;
}

// The first normalised value (in 1/256 steps) whose display text satisfies pred.
template <typename Pred>
float findValue(Plugin& p, int index, Pred pred)
{
    // Steps 0 to 256 inclusive cover 0.0 to 1.0. The parameter stays at the matching value, which
    // is how callers set it; when nothing matches, -1 is returned and the parameter stays at 1.0.
    for (int step = 0; step <= 256; ++step)
    {
        const float v = static_cast<float>(step) / 256.0f;
        p.setParameter(index, v);
        if (pred(p.parameterDisplay(index)))
            return v;
    }
    return -1.0f;
}

int indexOf(Plugin& p, const std::string& name)
{
    for (int i = 0; i < p.numParams(); ++i)
        if (p.parameterName(i) == name)
            return i;
    return -1;
}

} // namespace

TEST(ThirdPartyModules, LspEqualizerLoadsThroughVSTPluginMain)
{
    BZF_REQUIRE_SYSTEM_MODULE(path, kLspEqualizer, "lsp-plugins-vst");
    auto p = Plugin::load(path);
    p->open();
    expectSaneIdentity(*p, "VSTPluginMain");
    EXPECT_NE(p->effectName().find("Equalizer"), std::string::npos) << p->effectName();
}

TEST(ThirdPartyModules, ZynFilterLoadsThroughLegacyMain)
{
    BZF_REQUIRE_SYSTEM_MODULE(path, kZynFilter, "zynaddsubfx-vst");
    auto p = Plugin::load(path);
    p->open();
    expectSaneIdentity(*p, "main");
    EXPECT_EQ(p->effectName(), "ZynDynamicFilter");
}

TEST(ThirdPartyModules, LspEqualizerBandGainChangesTheOutput)
{
    BZF_REQUIRE_SYSTEM_MODULE(path, kLspEqualizer, "lsp-plugins-vst");
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    // Each run loads a fresh instance so the boosted settings cannot leak into the flat pass.
    auto run = [&](bool boost) {
        auto p = Plugin::load(path, kRate, kBlock);
        p->open();
        p->setSampleRate(kRate);
        p->setBlockSize(kBlock);
        if (boost)
        {
            // Band 0 as a bell at about 2 kHz with the largest gain; the
            // values are found through the display text, not hard-coded.
            const int type = indexOf(*p, "ft_0"), freq = indexOf(*p, "f_0"), gain = indexOf(*p, "g_0");
            EXPECT_GE(type, 0);
            EXPECT_GE(freq, 0);
            EXPECT_GE(gain, 0);
            // rfind with position 0 tests whether the text starts with "Bell".
            EXPECT_GE(findValue(*p, type, [](const std::string& s) { return s.rfind("Bell", 0) == 0; }), 0.0f);
            // atof reads the leading number of the display text, so the first step showing 2000 or
            // more is kept.
            EXPECT_GE(findValue(*p, freq, [](const std::string& s) { return std::atof(s.c_str()) >= 2000.0; }), 0.0f);
            p->setParameter(gain, 1.0f);
        }
        p->mainsOn();
        auto out = render(*p, kRate, kBlock, 1.0);
        p->mainsOff();
        return out;
    };

    const auto flat = run(false);
    const auto boosted = run(true);
    ASSERT_EQ(flat.size(), boosted.size());
    // 4800 frames are 0.1 s at 48 kHz; the start of the output is left out of the measure.
    const std::size_t settle = 4800;
    const double flatRms = bzf::test::rms(flat, settle);
    const double boostedRms = bzf::test::rms(boosted, settle);
    EXPECT_GT(flatRms, 0.01) << "the flat equalizer should pass the test signal";
    // The boost must more than double the RMS level of the right channel.
    EXPECT_GT(boostedRms, 2.0 * flatRms);
}

TEST(ThirdPartyModules, ExerciseRunsThroughBothModules)
{
    BZF_REQUIRE_SYSTEM_MODULE(lsp, kLspEqualizer, "lsp-plugins-vst");
    BZF_REQUIRE_SYSTEM_MODULE(zyn, kZynFilter, "zynaddsubfx-vst");
    for (const std::string& path : { lsp, zyn })
    {
        // The tool runs as a separate process, so a crash inside a module shows up as a nonzero
        // exit code (128 plus the signal) instead of ending this test run.
        const auto r = bzf::test::runTool({ "exercise", path });
        EXPECT_EQ(r.exitCode, 0) << path << "\n" << r.err;
        EXPECT_NE(r.out.find("done, 0 warnings"), std::string::npos) << r.out;
    }
}
