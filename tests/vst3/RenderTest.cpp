// The VST3 module renders exactly what the VST2 module renders from the same
// settings, signal, block size and transport: both wrap the same processor.

#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Vst3TestSupport.h"
#include "bzf/host/TestSignal.h"
#include "bzf/host/Wav.h"

namespace {

using namespace bzf::test;
using Args = std::vector<std::string>;

bzf::host::AudioData render(bool vst3, const std::string& out, const Args& settings)
{
    Args args { "render", vst3 ? kVst3Bundle : kVst2Module, "--out", out, "--seconds", "2" };
    args.insert(args.end(), settings.begin(), settings.end());
    const auto r = vst3 ? runVst3Tool(args) : runTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.exitCode == 0 ? bzf::host::readWav(out) : bzf::host::AudioData {};
}

bool sameSamples(const bzf::host::AudioData& a, const bzf::host::AudioData& b)
{
    if (a.numChannels() != b.numChannels() || a.numFrames() != b.numFrames())
        return false;
    for (int c = 0; c < a.numChannels(); ++c)
        if (std::memcmp(a.channels[static_cast<std::size_t>(c)].data(), b.channels[static_cast<std::size_t>(c)].data(),
                        a.numFrames() * sizeof(float))
            != 0)
            return false;
    return true;
}

TEST(Vst3Render, EqualsTheVst2RenderBitForBit)
{
    const struct
    {
        const char* what;
        Args settings;
    } cases[] = {
        { "defaults", {} },
        { "resonant 48 dB/oct lowpass with a highpass",
          setArgs({ { "lp_freq", "0.35" }, { "4", "0.85" }, { "Lowpass mode", "0.444444" },
                    { "hp_freq", "0.25" }, { "hp_reso", "0.4" }, { "hp_mode", "0.333333" } }) },
        { "LFOs, free and tempo-locked, while the host plays at 120 bpm",
          joined({ "--play", "120" }, setArgs({ { "lp_freq", "0.6" }, { "lp_reso", "0.6" }, { "lfo1_speed", "0.7" },
                                                 { "lfo1T_lpf", "0.9" }, { "lfo2_sync", "0.333333" },
                                                 { "lfo2_mode", "0.625" }, { "lfo2T_hpf", "0.2" } })) },
        { "Grunge Ladder", setArgs({ { "Filter mode", "0.111111" }, { "lp_freq", "0.5" }, { "lp_reso", "0.7" } }) },
    };

    TempDir dir;
    for (const char* block : { "512", "333" })
    {
        // 333 does not divide the 96000 frames: the last block is short.
        SCOPED_TRACE(std::string("block ") + block);
        bzf::host::AudioData defaults;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            Args settings { "--block", block };
            settings.insert(settings.end(), c.settings.begin(), c.settings.end());
            const auto vst2 = render(false, dir.file("vst2.wav"), settings);
            const auto vst3 = render(true, dir.file("vst3.wav"), settings);
            ASSERT_EQ(vst2.numChannels(), 2);
            ASSERT_EQ(vst2.numFrames(), 96000u);
            EXPECT_GT(rms(vst2.channels[0]), 1e-3);
            EXPECT_TRUE(sameSamples(vst3, vst2));
            // The settings must change the sound, or equal defaults would pass.
            if (defaults.numFrames() == 0)
                defaults = vst2;
            else
                EXPECT_FALSE(sameSamples(vst2, defaults));
        }
    }
}

TEST(Vst3Render, DocumentGivenAsStateRendersAsItsSettings)
{
    TempDir dir;
    const Args settings = setArgs({ { "lp_freq", "0.4" }, { "lp_reso", "0.75" }, { "lfo3T_lpf", "0.8" } });
    Args save { "save-state", kVst2Module, "--out", dir.file("doc.bin") };
    save.insert(save.end(), settings.begin(), settings.end());
    ASSERT_EQ(runTool(save).exitCode, 0);

    const auto viaSets = render(true, dir.file("sets.wav"), settings);
    const auto viaState = render(true, dir.file("state.wav"), { "--state", dir.file("doc.bin") });
    const auto plain = render(true, dir.file("plain.wav"), {});
    EXPECT_TRUE(sameSamples(viaState, viaSets));
    EXPECT_FALSE(sameSamples(viaState, plain));
}

TEST(Vst3Render, WrapperBypassPassesTheInputThrough)
{
    // The bypass parameter the VST3 build adds (index 99) switches the
    // processor off: the built-in signal comes out untouched.
    TempDir dir;
    const auto bypassed = render(true, dir.file("bypassed.wav"), setArgs({ { "lp_freq", "0.3" }, { "Bypass", "1" } }));
    EXPECT_TRUE(sameSamples(bypassed, bzf::host::makeTestSignal(48000.0, 2.0)));
    const auto filtered = render(true, dir.file("filtered.wav"), setArgs({ { "lp_freq", "0.3" }, { "99", "0" } }));
    EXPECT_FALSE(sameSamples(filtered, bypassed));
}

// The host's bypass through the VST3 wrapper's "Bypass" parameter, switched
// between blocks on a 1 kHz tone, where the processed tone lies furthest from
// the input; the VST2 module gets the same switches through effSetBypass.
TEST(Vst3Render, HostBypassFadesWithoutAStepAsTheVst2ModuleDoes)
{
    TempDir dir;
    const auto tone = bypassTone(24000);
    bzf::host::writeWavFloat32(dir.file("tone.wav"), { 48000.0, { tone } });
    // Cutoff positions: 5 Hz * 8000^p. Slope "48 dB/oct" is entry 4 of 9.
    const auto position = [](double hz) { return std::to_string(std::log(hz / 5.0) / std::log(8000.0)); };
    const struct
    {
        const char* what;
        Args settings;
        bool startsBypassed; // then switched off; else switched on
    } cases[] = {
        { "on over a 48 dB/oct highpass at 800 Hz", setArgs({ { "hp_freq", position(800.0) }, { "hp_mode", "0.444444" } }),
          false },
        { "off over a 48 dB/oct lowpass at 1 kHz", setArgs({ { "lp_freq", position(1000.0) }, { "lp_mode", "0.444444" } }),
          true },
    };
    const std::size_t from = 9600; // the filters' own start on the tone is over
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto options = joined({ "--in", dir.file("tone.wav"), "--seconds", "0.5" }, c.settings);
        const auto processed = render(false, dir.file("processed.wav"), options);
        ASSERT_EQ(processed.numChannels(), 2);
        Args switches { "--bypass-switch", std::to_string(widestGap(processed.channels[0], tone, 14400)) };
        if (c.startsBypassed)
            switches.insert(switches.begin(), { "--bypass-switch", "0" });

        const auto vst3 = render(true, dir.file("vst3.wav"), joined(options, switches));
        const auto vst2 = render(false, dir.file("vst2.wav"), joined(options, switches));
        ASSERT_EQ(vst3.numChannels(), 2);
        for (const auto& channel : vst3.channels)
        {
            const double ratio = largestStep(channel, from) / largestStep(tone, from);
            RecordProperty(std::string("step_ratio_") + (c.startsBypassed ? "off" : "on"), std::to_string(ratio));
            EXPECT_LE(ratio, 1.5);
        }
        EXPECT_TRUE(sameSamples(vst3, vst2));
        // Switched for real: the output ends as the input, or as processed.
        const auto& ending = c.startsBypassed ? processed.channels[0] : tone;
        EXPECT_TRUE(std::equal(ending.end() - 1000, ending.end(), vst3.channels[0].end() - 1000));
    }
}

} // namespace
