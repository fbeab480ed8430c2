// Renders through the LV2 build (parameters as patch:Set events, the
// transport as time:Position) against the VST2 module's, sample for sample.

#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Lv2TestSupport.h"
#include "bzf/host/Wav.h"

using namespace bzf::test;

namespace {

struct RenderCase
{
    const char* what;
    std::vector<std::string> options; // the same for both hosts
};

// Choice parameters sit at entry / 9: "48 dB/oct" 4/9, "12 dB/oct" 2/9,
// "Grunge Ladder" 1/9, sync "Tempo" 3/9.
const std::vector<std::string> kResonant { "--set", "lp_freq=0.4", "--set", "lp_reso=0.8", "--set", "lp_mode=0.4444",
                                           "--set", "hp_freq=0.3", "--set", "hp_mode=0.2222" };
const std::vector<std::string> kLfo { "--seconds", "2",           "--play", "120",         "--set",
                                      "lfo2T_lpf=0.8", "--set",   "lfo2_sync=0.3333", "--set", "lp_freq=0.5",
                                      "--set",         "lp_reso=0.5" };
const std::vector<std::string> kGrunge { "--set", "filtmode=0.1111", "--set", "lp_freq=0.5", "--set", "lp_reso=0.7" };

} // namespace

TEST(Lv2Render, EqualsTheVst2ModuleBitForBit)
{
    // 700 divides neither 48000 nor 96000 frames: the last block is short.
    const RenderCase cases[] = {
        { "defaults", {} },
        { "resonant 48 dB/oct lowpass and a highpass", kResonant },
        { "tempo-synced LFO on the lowpass, playing at 120 bpm", kLfo },
        { "Grunge Ladder", kGrunge },
        { "tempo-synced LFO, blocks of 700", join(kLfo, { "--block", "700" }) },
        { "Grunge Ladder, blocks of 700", join(kGrunge, { "--block", "700" }) },
    };
    TempDir dir;
    std::vector<float> defaultLeft;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string lv2Out = dir.file("lv2.wav");
        const std::string vst2Out = dir.file("vst2.wav");
        const auto options = join({ "--seconds", "1" }, c.options); // a later --seconds wins

        const auto lv2 = runLv2Host(join({ "render", kLv2Uri, "--out", lv2Out }, options));
        ASSERT_EQ(lv2.exitCode, 0) << lv2.err;
        EXPECT_EQ(lv2.err, "");
        const auto vst2 = runProgram(join({ BZF_VSTHOST_TOOL, "render", BZF_VST2_MODULE, "--out", vst2Out }, options));
        ASSERT_EQ(vst2.exitCode, 0) << vst2.err;

        const auto a = bzf::host::readWav(lv2Out);
        const auto b = bzf::host::readWav(vst2Out);
        ASSERT_EQ(a.numChannels(), 2);
        ASSERT_EQ(b.numChannels(), 2);
        ASSERT_EQ(a.numFrames(), b.numFrames());
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& x = a.channels[static_cast<std::size_t>(ch)];
            const auto& y = b.channels[static_cast<std::size_t>(ch)];
            std::size_t firstDifference = 0;
            while (firstDifference < x.size() && std::memcmp(&x[firstDifference], &y[firstDifference], sizeof(float)) == 0)
                ++firstDifference;
            EXPECT_EQ(firstDifference, x.size()) << "channel " << ch << " first differs at frame " << firstDifference;
        }
        // Settings that took effect in neither host would also agree.
        if (defaultLeft.empty())
            defaultLeft = a.channels[0];
        else
            EXPECT_NE(std::vector<float>(a.channels[0].begin(), a.channels[0].begin() + 48000),
                      std::vector<float>(defaultLeft.begin(), defaultLeft.begin() + 48000));
    }
}

TEST(Lv2Render, HostBypassFadesWithoutAStepAsTheVst2ModuleDoes)
{
    // The lv2:enabled port, which the framework's wrapper routes to the
    // processor's bypass, switched between blocks on a 1 kHz tone where the
    // processed tone lies furthest from the input; the VST2 module gets the
    // same switches through effSetBypass.
    TempDir dir;
    const auto tone = bypassTone(24000);
    bzf::host::writeWavFloat32(dir.file("tone.wav"), { 48000.0, { tone } });
    const auto position = [](double hz) { return std::to_string(std::log(hz / 5.0) / std::log(8000.0)); };
    const struct
    {
        const char* what;
        std::vector<std::string> settings;
        bool startsBypassed; // then switched off; else switched on
    } cases[] = {
        { "on over a 48 dB/oct highpass at 800 Hz",
          { "--set", "hp_freq=" + position(800.0), "--set", "hp_mode=0.444444" }, false },
        { "off over a 48 dB/oct lowpass at 1 kHz",
          { "--set", "lp_freq=" + position(1000.0), "--set", "lp_mode=0.444444" }, true },
    };
    const auto renderVst2 = [&](const std::vector<std::string>& options, const std::string& out) {
        const auto r = runProgram(join({ BZF_VSTHOST_TOOL, "render", BZF_VST2_MODULE, "--out", out }, options));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.exitCode == 0 ? bzf::host::readWav(out) : bzf::host::AudioData {};
    };
    const std::size_t from = 9600; // the filters' own start on the tone is over
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto options = join({ "--in", dir.file("tone.wav") }, c.settings);
        const auto processed = renderVst2(options, dir.file("processed.wav"));
        ASSERT_EQ(processed.numChannels(), 2);
        std::vector<std::string> switches { "--bypass-switch",
                                            std::to_string(widestGap(processed.channels[0], tone, 14400)) };
        if (c.startsBypassed)
            switches.insert(switches.begin(), { "--bypass-switch", "0" });

        const auto lv2 = runLv2Host(join(join({ "render", kLv2Uri, "--out", dir.file("lv2.wav") }, options), switches));
        ASSERT_EQ(lv2.exitCode, 0) << lv2.err;
        const auto a = bzf::host::readWav(dir.file("lv2.wav"));
        const auto b = renderVst2(join(options, switches), dir.file("vst2.wav"));
        ASSERT_EQ(a.numChannels(), 2);
        for (const auto& channel : a.channels)
        {
            const double ratio = largestStep(channel, from) / largestStep(tone, from);
            RecordProperty(std::string("step_ratio_") + (c.startsBypassed ? "off" : "on"), std::to_string(ratio));
            EXPECT_LE(ratio, 1.5);
        }
        EXPECT_EQ(a.channels, b.channels);
        // Switched for real: the output ends as the input, or as processed.
        const auto& ending = c.startsBypassed ? processed.channels[0] : tone;
        EXPECT_TRUE(std::equal(ending.end() - 1000, ending.end(), a.channels[0].end() - 1000));
    }
}
