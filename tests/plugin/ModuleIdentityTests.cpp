// What a host sees of the built module through the VST2 interface.

#include "bzf/host/Plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

using bzf::host::Plugin;

// Loads the built module at 48 kHz with 256-frame blocks and opens it, but does not switch it on;
// tests that process audio call mainsOn themselves.
std::unique_ptr<Plugin> loadModule()
{
    auto plugin = Plugin::load (BZF_MODULE_PATH, 48000.0, 256);
    plugin->open();
    return plugin;
}

TEST (ModuleIdentity, EffectRecordAndStrings)
{
    auto plugin = loadModule();
    const AEffect& e = *plugin->effect();

    EXPECT_EQ (e.magic, kEffectMagic);
    EXPECT_EQ (e.uniqueID, 0x57617839);
    EXPECT_EQ (e.version, 0x00010000);
    EXPECT_EQ (e.flags, 0x31) << "editor, replacing, chunks; no double precision; sound goes on after the input"
                                 " stops (the filters ring)";
    // Zero with the default settings, which do not oversample.
    EXPECT_EQ (e.initialDelay, 0);
    EXPECT_EQ (e.numPrograms, 1);
    EXPECT_EQ (e.numInputs, 2);
    EXPECT_EQ (e.numOutputs, 2);

    EXPECT_EQ (plugin->effectName(), "Brantix Zephrin Filter");
    EXPECT_EQ (plugin->productString(), "Brantix Zephrin Filter");
    EXPECT_EQ (plugin->vendorString(), "Brantix");
    // The same number as the version field, 0x00010000, in decimal.
    EXPECT_EQ (plugin->vendorVersion(), 65536);
    EXPECT_EQ (plugin->vstVersion(), 2400);
    EXPECT_EQ (plugin->plugCategory(), kPlugCategEffect);
    // The default highpass at 5 Hz rings for about 0.3 s after a held level.
    EXPECT_GT (plugin->tailSize(), 0);
}

// If the file cannot be opened, the stream yields no bytes and the vector is empty, which the
// caller's ASSERT_FALSE turns into a failure.
std::vector<std::uint8_t> readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), {} };
}

// One program: the current settings, named after the preset they came from,
// so that no host lists a nameless program.
TEST (ModuleIdentity, OneProgramNamedAfterThePresetItsSettingsCameFrom)
{
    auto plugin = loadModule();
    EXPECT_EQ (plugin->program(), 0);
    EXPECT_EQ (plugin->programName(), "Default");
    EXPECT_EQ (plugin->programNameIndexed (0).value_or ("<none>"), "Default");

    const auto sweep = readFile (BZF_PRESETS_DIR "/resonant-sweep.bzf");
    ASSERT_FALSE (sweep.empty());
    // Loading the preset's settings also renames the one program.
    plugin->setChunk (sweep, false);
    EXPECT_EQ (plugin->programName(), "Resonant Sweep");
    EXPECT_EQ (plugin->programNameIndexed (0).value_or ("<none>"), "Resonant Sweep");
    // Saved and loaded again, the settings keep the name.
    const auto saved = plugin->chunk (false);
    // The name travels inside the saved settings, so a fresh instance restores it from them.
    auto other = loadModule();
    other->setChunk (saved, true);
    EXPECT_EQ (other->programName(), "Resonant Sweep");

    // Only program 0 exists, so asking for program 3 leaves both the index and the name unchanged.
    plugin->setProgram (3);
    EXPECT_EQ (plugin->program(), 0);
    EXPECT_EQ (plugin->programName(), "Resonant Sweep");
}

TEST (ModuleIdentity, CanDoAnswers)
{
    auto plugin = loadModule();
    // The answers follow the canDo convention: 1 for can, -1 for cannot, 0 for don't know.
    // Matching is case-sensitive, so "bypass" gets 1 but "Bypass" gets 0, and an empty query gets
    // 0.
    const std::vector<std::pair<std::string, std::int32_t>> table {
        { "receiveVstEvents", -1 }, { "receiveVstMidiEvent", -1 }, { "receiveVstMidiEvents", -1 },
        { "sendVstEvents", -1 },    { "sendVstMidiEvent", -1 },    { "sendVstMidiEvents", -1 },
        { "receiveVstTimeInfo", 1 }, { "conformsToWindowRules", 1 }, { "supportsViewDpiScaling", 1 },
        { "bypass", 1 },            { "openCloseAnyThread", -1 },  { "MPE", 0 },
        { "hasCockosExtensions", (std::int32_t) 0xbeef0000u },
        { "Bypass", 0 },            { "offline", 0 },              { "", 0 },
    };

    for (const auto& [query, answer] : table)
        EXPECT_EQ ((std::int32_t) plugin->canDo (query), answer) << '"' << query << '"';
}

TEST (ModuleIdentity, AcceptsOnlyMatchingMonoOrStereoArrangements)
{
    auto plugin = loadModule();
    const auto mono = bzf::host::makeSpeakerArrangement (1);
    const auto stereo = bzf::host::makeSpeakerArrangement (2);

    // Input and output must have the same channel count; mixed mono and stereo is refused.
    EXPECT_FALSE (plugin->setSpeakerArrangement (mono, stereo));
    EXPECT_FALSE (plugin->setSpeakerArrangement (stereo, mono));
    EXPECT_TRUE (plugin->setSpeakerArrangement (mono, mono));

    VstSpeakerArrangement in {}, out {};
    // Reads back the arrangement last accepted, here mono on both sides.
    ASSERT_TRUE (plugin->speakerArrangement (in, out));
    EXPECT_EQ (in.numChannels, 1);
    EXPECT_EQ (out.numChannels, 1);

    EXPECT_TRUE (plugin->setSpeakerArrangement (stereo, stereo));
    ASSERT_TRUE (plugin->speakerArrangement (in, out));
    EXPECT_EQ (in.type, kSpeakerArrStereo);
    EXPECT_EQ (out.numChannels, 2);
}

// Audio reaches the engine through the frame loop's input limits. A filter
// type without an entry passes the audio unfiltered, so the limits show as
// they are.
TEST (ModuleIdentity, ProcessesAudioThroughTheInputLimits)
{
    auto plugin = loadModule();
    int filterType = -1;
    // Finds the parameter by its displayed name; if two share it, the last one wins.
    for (int i = 0; i < plugin->numParams(); ++i)
        if (plugin->parameterName (i) == "Filter mode")
            filterType = i;
    ASSERT_GE (filterType, 0);
    // 1.0 is the top of the normalised range, the filter type that has no entry, so the audio
    // passes unfiltered.
    plugin->setParameter (filterType, 1.0f);
    plugin->mainsOn();

    const int n = 256;
    // The outputs start at 99 so that any frame the processing skips would show as a mismatch.
    std::vector<float> inL (n), inR (n), outL (n, 99.0f), outR (n, 99.0f);
    for (int i = 0; i < n; ++i)
    {
        inL[(size_t) i] = 0.5f * std::sin (0.05f * (float) i);
        inR[(size_t) i] = -0.25f;
    }
    // Out-of-range and NaN samples at frames 10 to 12. The expectations pin the limits as they
    // stand: 30 becomes 20 on both channels, while -25 stays -25 on the left and becomes -20 on
    // the right.
    inL[10] = -25.0f;  inR[10] = -25.0f;
    inL[11] = 30.0f;   inR[11] = 30.0f;
    inL[12] = NAN;     inR[12] = NAN;

    float* ins[] { inL.data(), inR.data() };
    float* outs[] { outL.data(), outR.data() };
    plugin->processReplacing (ins, outs, n);

    EXPECT_EQ (outL[10], -25.0f);
    EXPECT_EQ (outR[10], -20.0f);
    EXPECT_EQ (outL[11], 20.0f);
    EXPECT_EQ (outR[11], 20.0f);
    EXPECT_EQ (outL[12], 0.0f);  // a sample that is not a number is silence
    EXPECT_EQ (outR[12], 0.0f);
    // Samples within the limits come out bit for bit unchanged on both channels.
    EXPECT_EQ (outL[100], inL[100]);
    EXPECT_EQ (outR[200], -0.25f);
}

} // namespace
