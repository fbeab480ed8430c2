// The 99 parameters and the settings chunk as a VST2 host sees them.

#include "bzf/host/Plugin.h"
#include "bzf/host/SettingsChunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

namespace
{

using bzf::host::Plugin;

std::unique_ptr<Plugin> loadModule()
{
    auto plugin = Plugin::load (BZF_MODULE_PATH, 48000.0, 256);
    plugin->open();
    return plugin;
}

struct Row
{
    std::string id, name, shown;
};

// The parameter list in host order, as a user would read it off the
// product's documentation.
std::vector<Row> hostOrder()
{
    const std::string zero = "  0 ";
    std::vector<Row> rows {
        { "hp_freq", "Highpass frequency", "5.0 Hz" },   { "hp_reso", "Highpass resonance", "0 %" },
        { "hp_mode", "Highpass mode", "12 dB/oct" },     { "lp_freq", "Lowpass frequency", "40 kHz" },
        { "lp_reso", "Lowpass resonance", "0 %" },       { "lp_mode", "Lowpass mode", "12 dB/oct" },
        { "link", "Link frequencies", "Off" },           { "inertia", "Inertia", "5 %" },
    };
    for (int n = 1; n <= 6; ++n)
    {
        const auto id = "lfo" + std::to_string (n);
        const auto name = "LFO " + std::to_string (n);
        const auto m = std::to_string (n % 6 + 1);
        rows.push_back ({ id + "_speed", name + " speed", "2.00 Hz" });
        rows.push_back ({ id + "_mode", name + " mode", "16 bars" });
        rows.push_back ({ id + "_phase", name + " phase", zero });
        rows.push_back ({ id + "_shape", name + " shape", "Triangle" });
        rows.push_back ({ id + "_curve", name + " curve", zero });
        rows.push_back ({ id + "_sync", name + " sync type", "Time" });
        rows.push_back ({ id + "T_hpf", name + " > HP freq", zero });
        rows.push_back ({ id + "T_lpf", name + " > LP freq", zero });
        rows.push_back ({ id + "T_hpr", name + " > HP reso", zero });
        rows.push_back ({ id + "T_lpr", name + " > LP reso", zero });
        rows.push_back ({ id + "T_lfo" + m, name + " > LFO " + m, zero });
    }
    rows.push_back ({ "filtmode", "Filter mode", "Butterworth" });
    rows.push_back ({ "seq_offs", "Sequencer offset", zero });
    rows.push_back ({ "seq_unit", "Offset unit", "Bars" });
    rows.push_back ({ "srnd_hpf", "HP random amount", "50 %" });
    rows.push_back ({ "srnd_lpf", "LP random amount", "50 %" });
    for (int n = 1; n <= 10; ++n)
    {
        const auto s = std::to_string (n);
        rows.push_back ({ "seq" + s + "_hpf", "SEQ " + s + " > HP freq", zero });
        rows.push_back ({ "seq" + s + "_lpf", "SEQ " + s + " > LP freq", zero });
    }
    return rows;
}

std::vector<float> values (Plugin& plugin)
{
    std::vector<float> v;
    for (int i = 0; i < plugin.numParams(); ++i)
        v.push_back (plugin.parameter (i));
    return v;
}

std::vector<uint8_t> envelope (const std::string& text, int32_t lengthField, uint32_t magic = bzf::host::kXmlChunkMagic)
{
    std::vector<uint8_t> data (8);
    for (int i = 0; i < 4; ++i)
    {
        data[(size_t) i] = (uint8_t) (magic >> (8 * i));
        data[(size_t) (4 + i)] = (uint8_t) ((uint32_t) lengthField >> (8 * i));
    }
    data.insert (data.end(), text.begin(), text.end());
    data.push_back (0);
    return data;
}

std::string attributeOf (const std::vector<uint8_t>& chunk, const std::string& name)
{
    const auto xml = bzf::host::xmlFromChunk (chunk);
    const auto attributes = xml ? bzf::host::rootAttributes (*xml) : std::nullopt;
    if (attributes)
        for (const auto& [key, value] : *attributes)
            if (key == name)
                return value;
    return "<absent>";
}

TEST (PluginParameters, NamesTextsLabelsAndIdsInHostOrder)
{
    auto plugin = loadModule();
    ASSERT_EQ (plugin->numParams(), 99);

    EXPECT_EQ (plugin->parameterName (0), "Highpass frequency");
    EXPECT_EQ (plugin->parameterName (6), "Link frequencies");
    EXPECT_EQ (plugin->parameterName (73), "LFO 6 > LFO 1");
    EXPECT_EQ (plugin->parameterName (74), "Filter mode");
    EXPECT_EQ (plugin->parameterName (98), "SEQ 10 > LP freq");

    const auto rows = hostOrder();
    const auto ids = bzf::host::parameterIdsFromChunk (plugin->chunk (false), plugin->numParams());
    ASSERT_EQ (ids.size(), rows.size()) << "the saved state names every parameter";

    for (int i = 0; i < 99; ++i)
    {
        const auto& row = rows[(size_t) i];
        SCOPED_TRACE ("host index " + std::to_string (i));
        EXPECT_EQ (plugin->parameterName (i), row.name);
        EXPECT_EQ (plugin->parameterDisplay (i), row.shown);
        EXPECT_EQ (plugin->parameterLabel (i), "");
        EXPECT_EQ (ids[(size_t) i], row.id);
    }
}

// Hosts step through a choice's whole grid (the VST3 step count, the LV2
// scale points): each point says what it does, also past the named entries.
TEST (PluginParameters, EveryChoicePointSaysWhatItDoes)
{
    auto plugin = loadModule();
    const int lfo1 = 8, lfo3 = 8 + 11 * 2;
    struct Point
    {
        int index;
        float value;
        const char* text;
    };
    for (const auto& p : { Point { 2, 4.0f / 9.0f, "48 dB/oct" }, Point { 2, 5.0f / 9.0f, "bypass" },
                           Point { 5, 1.0f, "bypass" }, Point { 74, 1.0f / 9.0f, "Grunge Ladder" },
                           Point { 74, 2.0f / 9.0f, "bypass" }, Point { 74, 1.0f, "bypass" },
                           Point { lfo3 + 3, 5.0f / 29.0f, "Brownian" }, Point { lfo3 + 3, 6.0f / 29.0f, "Bar spike" },
                           Point { lfo3 + 3, 7.0f / 29.0f, "Bar fractal" }, Point { lfo3 + 3, 8.0f / 29.0f, "Sine" },
                           Point { lfo3 + 3, 1.0f, "Sine" }, Point { lfo1 + 5, 3.0f / 9.0f, "Tempo" },
                           Point { lfo1 + 5, 4.0f / 9.0f, "Time" }, Point { 76, 1.0f / 9.0f, "Seconds" },
                           Point { 76, 1.0f, "Bars" }, Point { lfo1 + 1, 9.0f / 16.0f, "3/8 bar" } })
    {
        plugin->setParameter (p.index, p.value);
        EXPECT_EQ (plugin->parameterDisplay (p.index), p.text) << "parameter " << p.index << " at " << p.value;
    }

    // Every point of every choice: slopes, the LFOs' note values, shapes and
    // syncs, the filter type and the offset unit.
    std::vector<std::pair<int, int>> choices { { 2, 10 }, { 5, 10 }, { 74, 10 }, { 76, 10 } };
    for (int n = 0; n < 6; ++n)
        for (const auto& [k, steps] : { std::pair { 1, 17 }, std::pair { 3, 30 }, std::pair { 5, 10 } })
            choices.emplace_back (8 + 11 * n + k, steps);
    for (const auto& [index, steps] : choices)
        for (int i = 0; i < steps; ++i)
        {
            plugin->setParameter (index, (float) i / (float) (steps - 1));
            EXPECT_FALSE (plugin->parameterDisplay (index).empty()) << "parameter " << index << " at point " << i;
        }
}

// effGetParameterProperties: a choice tells the host its integer steps, a
// switch that it is one, a continuous parameter nothing.
TEST (PluginParameters, DiscreteParametersTellHostsTheirSteps)
{
    auto plugin = loadModule();
    std::vector<int> points (99, 0);
    points[2] = points[5] = points[74] = points[76] = 10;
    for (int n = 0; n < 6; ++n)
    {
        points[(size_t) (8 + 11 * n + 1)] = 17;
        points[(size_t) (8 + 11 * n + 3)] = 30;
        points[(size_t) (8 + 11 * n + 5)] = 10;
    }
    points[6] = 2; // "Link frequencies"
    for (int i = 0; i < 99; ++i)
    {
        const auto properties = plugin->parameterProperties (i);
        const int steps = points[(size_t) i];
        if (steps == 0)
        {
            EXPECT_FALSE (properties.has_value()) << "parameter " << i;
            continue;
        }
        ASSERT_TRUE (properties.has_value()) << "parameter " << i;
        EXPECT_TRUE (properties->flags & kVstParameterUsesIntegerMinMax) << i;
        EXPECT_TRUE (properties->flags & kVstParameterUsesIntStep) << i;
        EXPECT_EQ ((properties->flags & kVstParameterIsSwitch) != 0, steps == 2) << i;
        EXPECT_EQ (properties->minInteger, 0) << i;
        EXPECT_EQ (properties->maxInteger, steps - 1) << i;
        EXPECT_EQ (properties->stepInteger, 1) << i;
        EXPECT_EQ (std::string (properties->label), plugin->parameterName (i)) << i;
    }
}

// effString2Parameter, as a host sends what a user typed into its list: the
// text a parameter shows, typed back from elsewhere, shows again.
TEST (PluginTypedText, EveryParameterTakesBackTheTextItShows)
{
    auto plugin = loadModule();
    ASSERT_EQ (plugin->numParams(), 99);

    for (int i = 0; i < plugin->numParams(); ++i)
        for (const float value : { 0.0f, 1.0f / 9.0f, 0.3f, 0.5f, 0.77f, 1.0f })
        {
            plugin->setParameter (i, value);
            const auto shown = plugin->parameterDisplay (i);
            if (shown.empty())
                continue; // a choice point without an entry

            plugin->setParameter (i, value > 0.5f ? 0.0f : 1.0f);
            EXPECT_TRUE (plugin->setParameterFromText (i, shown));
            EXPECT_EQ (plugin->parameterDisplay (i), shown) << plugin->parameterName (i) << " at " << value;
        }
}

TEST (PluginTypedText, EachFamilyInItsOwnUnitsAndTextThatIsNoValue)
{
    struct Case
    {
        const char* id;
        const char* typed;
        const char* shows; // nullptr: the value stays
    };
    const Case cases[] {
        { "hp_freq", "1000", "1000 Hz" },      { "hp_freq", "1.5 kHz", "1.5 kHz" },
        { "lp_freq", "2k", "2.0 kHz" },        { "lp_freq", "100 kHz", "40 kHz" },
        { "hp_reso", "50", "50 %" },           { "lp_reso", "45 %", "45 %" },
        { "hp_mode", "24 dB/oct", "24 dB/oct" }, { "lp_mode", "48", "48 dB/oct" },
        { "link", "On", "On" },                { "inertia", "20", "20 %" },
        { "lfo1_speed", "4 sec", "4 sec" },    { "lfo2_speed", "5 Hz", "5.0 Hz" },
        { "lfo3_mode", "3/8 bar", "3/8 bar" }, { "lfo4_phase", "-25", "-25 " },
        { "lfo5_shape", "SAW", "Saw" },        { "lfo6_curve", "+30", "+30 " },
        { "lfo1_sync", "tempo", "Tempo" },     { "lfo2T_hpf", "100", "+100 " },
        { "lfo6T_lfo1", "-7", "-7 " },         { "filtmode", "grunge ladder", "Grunge Ladder" },
        { "seq_offs", "8", "+8 " },            { "seq_unit", "1", "Seconds" },
        { "srnd_hpf", "80 %", "80 %" },        { "seq3_lpf", "-40", "-40 " },
        { "hp_freq", "loud", nullptr },        { "hp_reso", "24 dB/oct", nullptr },
        { "hp_mode", "96 dB/oct", nullptr },   { "lfo1_phase", "", nullptr },
        { "lfo1_mode", "3 weeks", nullptr },   { "filtmode", "Moog", nullptr },
    };

    auto plugin = loadModule();
    const auto ids = bzf::host::parameterIdsFromChunk (plugin->chunk (false), plugin->numParams());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + ": \"" + c.typed + "\"");
        const auto found = std::find (ids.begin(), ids.end(), c.id);
        ASSERT_NE (found, ids.end());
        const int index = (int) (found - ids.begin());

        plugin->setParameter (index, 1.0f / 9.0f);
        const auto before = plugin->parameterDisplay (index);
        plugin->host().clearEdits();

        plugin->setParameterFromText (index, c.typed);
        EXPECT_EQ (plugin->parameterDisplay (index), c.shows != nullptr ? c.shows : before);
        if (c.shows == nullptr)
        {
            EXPECT_EQ (plugin->parameter (index), 1.0f / 9.0f);
            EXPECT_TRUE (plugin->host().edits().empty()) << "nothing reaches the host";
        }
    }
}

TEST (PluginSettings, ChunkRoundTripInBothFlavours)
{
    for (bool program : { false, true })
    {
        SCOPED_TRACE (program ? "program chunk" : "bank chunk");
        auto plugin = loadModule();
        for (int i = 0; i < plugin->numParams(); ++i)
            plugin->setParameter (i, (float) ((i * 37) % 101) / 100.0f);
        const auto saved = values (*plugin);
        const auto chunk = plugin->chunk (program);
        ASSERT_FALSE (chunk.empty());

        for (int i = 0; i < plugin->numParams(); ++i)
            plugin->setParameter (i, 0.5f);
        plugin->setChunk (chunk, program);

        const auto restored = values (*plugin);
        for (size_t i = 0; i < saved.size(); ++i)
            EXPECT_NEAR (restored[i], saved[i], 0.00005f) << "host index " << i;
        EXPECT_EQ (plugin->chunk (program), chunk) << "saving again gives the same document";
    }
}

TEST (PluginSettings, ExtraAttributeSurvivesThroughTheHost)
{
    auto plugin = loadModule();
    plugin->setSampleRate (96000.75);
    plugin->mainsOn();
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?> <settings hp_reso="1.5" lp_reso="-3" inertia="abc" )"
                             R"(extra="x" empty="" lfo2_phase="0.125"/>)";
    plugin->setChunk (envelope (text, (int32_t) text.size()), false);

    EXPECT_EQ (plugin->parameter (1), 1.0f);
    EXPECT_EQ (plugin->parameter (4), 0.0f);
    EXPECT_EQ (plugin->parameter (7), 0.0f);
    EXPECT_EQ (plugin->parameter (8 + 11 + 2), 0.125f);
    EXPECT_EQ (plugin->parameter (3), 1.0f) << "absent attributes leave lp_freq at its default";

    const auto chunk = plugin->chunk (false);
    EXPECT_EQ (attributeOf (chunk, "extra"), "x");
    EXPECT_EQ (attributeOf (chunk, "empty"), "<absent>");
    const auto xml = bzf::host::xmlFromChunk (chunk).value_or ("");
    EXPECT_LT (xml.find (" daw="), xml.find (" extra=\"x\""));
    EXPECT_LT (xml.find (" extra=\"x\""), xml.find (" plugin="));
    EXPECT_EQ (attributeOf (chunk, "plugin"), "Brantix Zephrin Filter");
    EXPECT_EQ (attributeOf (chunk, "pluginversion"), "229");
    EXPECT_EQ (attributeOf (chunk, "samplerate"), "96000") << "truncated";
}

TEST (PluginSettings, BrokenChunksChangeNothing)
{
    const std::string good = R"(<settings hp_freq="0.9"/>)";
    auto headerOnly = envelope (good, (int32_t) good.size());
    headerOnly.resize (8);
    const std::vector<std::vector<uint8_t>> broken {
        headerOnly,
        envelope (good, (int32_t) good.size(), 0x12345678),
        envelope (good, 0),
        envelope (good, -5),
        envelope (R"(<settings hp_freq="0.9/>)", 24),
        envelope (R"(<other hp_freq="0.9"/>)", 22),
    };

    auto plugin = loadModule();
    plugin->setParameter (0, 0.3f);
    const auto before = values (*plugin);
    for (size_t i = 0; i < broken.size(); ++i)
    {
        plugin->setChunk (broken[i], false);
        plugin->setChunk (broken[i], true);
        EXPECT_EQ (values (*plugin), before) << "case " << i;
    }
}

} // namespace
