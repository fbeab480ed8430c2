// The 99 parameters and the settings chunk as a VST2 host sees them.

#include "TableTexts.h"
#include "bzf/host/Plugin.h"
#include "bzf/host/SettingsChunk.h"
#include "parameters/ParameterTable.h"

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
    // Each call loads and opens a fresh instance at 48 kHz with 256-frame blocks, so no test sees
    // parameter changes left by another.
    auto plugin = Plugin::load (BZF_MODULE_PATH, 48000.0, 256);
    plugin->open();
    return plugin;
}

using brantix::parameterTable;
using parameter_test::textDisagreement;

// Returns a snapshot of every parameter in host order, so a whole state can be compared with ==.
std::vector<float> values (Plugin& plugin)
{
    std::vector<float> v;
    for (int i = 0; i < plugin.numParams(); ++i)
        v.push_back (plugin.parameter (i));
    return v;
}

// Builds an 8-byte header, then the text, then a zero byte. The length field is a separate
// argument, so tests can claim lengths that do not match the text. The zero byte is never counted
// in it.
std::vector<uint8_t> envelope (const std::string& text, int32_t lengthField, uint32_t magic = bzf::host::kXmlChunkMagic)
{
    // Room for all of it at once: GCC 12 warns (wrongly) about the
    // reallocating insert below otherwise.
    std::vector<uint8_t> data;
    data.reserve (8 + text.size() + 1);
    data.resize (8);
    for (int i = 0; i < 4; ++i)
    {
        // Both header words are written little-endian: byte i takes bits 8i to 8i+7.
        data[(size_t) i] = (uint8_t) (magic >> (8 * i));
        // The cast to uint32_t before shifting keeps the two's-complement bytes of a negative
        // length. For example, -5 is written as FB FF FF FF.
        data[(size_t) (4 + i)] = (uint8_t) ((uint32_t) lengthField >> (8 * i));
    }
    data.insert (data.end(), text.begin(), text.end());
    data.push_back (0);
    return data;
}

// Returns the named root attribute, or "<absent>" when the chunk holds no readable XML, the root
// has no attributes, or the name is not among them. The sentinel lets a test tell a dropped empty
// attribute apart from one kept with an empty value.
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
    const auto& table = parameterTable();
    ASSERT_EQ (plugin->numParams(), (int) table.size());

    // These fixed host indexes pin names and default texts that the table loop below cannot show
    // on its own, such as the unit formatting of the defaults.
    EXPECT_EQ (plugin->parameterName (0), "Highpass frequency");
    EXPECT_EQ (plugin->parameterName (6), "Link frequencies");
    EXPECT_EQ (plugin->parameterName (73), "LFO 6 > LFO 1");
    EXPECT_EQ (plugin->parameterName (74), "Filter mode");
    EXPECT_EQ (plugin->parameterName (98), "SEQ 10 > LP freq");
    EXPECT_EQ (plugin->parameterDisplay (0), "5.0 Hz");
    EXPECT_EQ (plugin->parameterDisplay (3), "40 kHz");
    EXPECT_EQ (plugin->parameterDisplay (8), "0.63 Hz") << "the LFO's default rate";

    // The IDs come from a saved bank chunk (false means not a program chunk), so the order is the
    // one hosts store, not the table's own.
    const auto ids = bzf::host::parameterIdsFromChunk (plugin->chunk (false), plugin->numParams());
    ASSERT_EQ (ids.size(), table.size()) << "the saved state names every parameter";

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& entry = table[i];
        const int index = (int) i;
        SCOPED_TRACE ("host index " + std::to_string (i) + ", " + entry.id);
        EXPECT_EQ (plugin->parameterName (index), entry.name);
        EXPECT_EQ (plugin->parameterLabel (index), "");
        EXPECT_EQ (ids[i], entry.id);
        // An exact comparison: the table default must reach the host without any rounding.
        EXPECT_EQ (plugin->parameter (index), entry.defaultValue);
        const auto shown = plugin->parameterDisplay (index);
        // textDisagreement yields a description only when the shown text does not match what the
        // table says the value is.
        if (const auto wrong = textDisagreement (entry, entry.defaultValue, shown))
            ADD_FAILURE() << *wrong;
    }
}

// Hosts step through a choice's whole grid (the VST3 step count, the LV2
// scale points): each point says what it does, also past the named entries.
TEST (PluginParameters, EveryChoicePointSaysWhatItDoes)
{
    auto plugin = loadModule();
    // The LFO parameters start at host index 8, with 11 per LFO, so LFO 3 starts at 8 + 11 * 2 =
    // 30. Within a block, offset 1 is the mode, 3 the shape and 5 the sync.
    const int lfo1 = 8, lfo3 = 8 + 11 * 2;
    struct Point
    {
        int index;
        float value;
        const char* text;
    };
    // These points include values past the named entries. For example, index 2 has a ten-point
    // grid (k/9): point 4 shows "48 dB/oct" and point 5 onward shows "bypass". On the 30-point
    // shape grid, point 8 and every point after it show "Sine".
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

    // Every point of every choice and of the switch, as the table names it.
    for (size_t index = 0; index < parameterTable().size(); ++index)
    {
        const auto& entry = parameterTable()[index];
        // Continuous parameters have no grid to step through.
        if (entry.kind == brantix::ParameterKind::continuous)
            continue;
        for (int i = 0; i < entry.steps; ++i)
        {
            // Point i of a grid with steps points sits at i/(steps-1), so the ends are exactly 0
            // and 1. For example, ten steps give 0, 1/9, ..., 1.
            const float value = (float) i / (float) (entry.steps - 1);
            plugin->setParameter ((int) index, value);
            const auto expected = parameter_test::entryText (entry, value);
            // An empty expected text means the table itself has no name for this point, which
            // counts as a failure even before the display is compared.
            EXPECT_FALSE (expected.empty()) << entry.id << " at point " << i;
            EXPECT_EQ (plugin->parameterDisplay ((int) index), expected) << entry.id << " at point " << i;
        }
    }
}

// effGetParameterProperties: a choice tells the host its integer steps, a
// switch that it is one, a continuous parameter nothing.
TEST (PluginParameters, DiscreteParametersTellHostsTheirSteps)
{
    auto plugin = loadModule();
    const auto& table = parameterTable();
    ASSERT_EQ (plugin->numParams(), (int) table.size());
    for (int i = 0; i < 99; ++i)
    {
        // The properties are absent for continuous parameters.
        const auto properties = plugin->parameterProperties (i);
        const auto& entry = table[(size_t) i];
        const int steps = entry.steps;
        if (entry.kind == brantix::ParameterKind::continuous)
        {
            EXPECT_FALSE (properties.has_value()) << "parameter " << i;
            continue;
        }
        ASSERT_TRUE (properties.has_value()) << "parameter " << i;
        // For choices and toggles the integer range runs from 0 to steps-1 in steps of 1, the
        // switch flag is set only for toggles, and the label repeats the parameter's name.
        EXPECT_TRUE (properties->flags & kVstParameterUsesIntegerMinMax) << i;
        EXPECT_TRUE (properties->flags & kVstParameterUsesIntStep) << i;
        EXPECT_EQ ((properties->flags & kVstParameterIsSwitch) != 0, entry.kind == brantix::ParameterKind::toggle) << i;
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
    ASSERT_EQ (plugin->numParams(), (int) parameterTable().size());

    for (int i = 0; i < plugin->numParams(); ++i)
        for (const float value : { 0.0f, 1.0f / 9.0f, 0.3f, 0.5f, 0.77f, 1.0f })
        {
            plugin->setParameter (i, value);
            const auto shown = plugin->parameterDisplay (i);
            if (const auto wrong = textDisagreement (parameterTable()[(size_t) i], value, shown))
                ADD_FAILURE() << plugin->parameterName (i) << " at " << value << ": " << *wrong;

            // Moving to the far end first (0 for values above 0.5, else 1) makes the typed text,
            // not the value already in place, responsible for the display that follows.
            plugin->setParameter (i, value > 0.5f ? 0.0f : 1.0f);
            // The call must report success for every text the parameter itself shows.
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
        // Cases with a non-null text show what the typed text is read as, including clamping ("100
        // kHz" shows as "40 kHz") and case-insensitive choice names ("SAW" shows as "Saw"). The
        // null cases are texts to reject: no number, a unit from another family, or a name not in
        // the list.
        const char* shows; // nullptr: the value stays
    };
    const Case cases[] {
        { "hp_freq", "1000", "1000 Hz" },      { "hp_freq", "1.5 kHz", "1.5 kHz" },
        { "lp_freq", "2k", "2.0 kHz" },        { "lp_freq", "100 kHz", "40 kHz" },
        { "hp_reso", "50", "50 %" },           { "lp_reso", "45 %", "45 %" },
        { "hp_mode", "24 dB/oct", "24 dB/oct" }, { "lp_mode", "48", "48 dB/oct" },
        { "link", "On", "On" },                { "inertia", "20", "20 %" },
        { "lfo1_speed", "4 sec", "4.0 sec" },  { "lfo2_speed", "5 Hz", "5.0 Hz" },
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
    // The host index is found from the IDs in the saved chunk, so each case reaches the parameter
    // the host knows by that ID.
    const auto ids = bzf::host::parameterIdsFromChunk (plugin->chunk (false), plugin->numParams());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + ": \"" + c.typed + "\"");
        const auto found = std::find (ids.begin(), ids.end(), c.id);
        ASSERT_NE (found, ids.end());
        const int index = (int) (found - ids.begin());

        // Every case starts from 1/9, so a rejected text can be checked against both the exact
        // value and the text shown before.
        plugin->setParameter (index, 1.0f / 9.0f);
        const auto before = plugin->parameterDisplay (index);
        // The record of host edits is emptied, so only edits caused by the typed text can appear
        // in it.
        plugin->host().clearEdits();

        plugin->setParameterFromText (index, c.typed);
        EXPECT_EQ (plugin->parameterDisplay (index), c.shows != nullptr ? c.shows : before);
        if (c.shows == nullptr)
        {
            // A rejected text must leave the value bit for bit the same and send no edit to the
            // host.
            EXPECT_EQ (plugin->parameter (index), 1.0f / 9.0f);
            EXPECT_TRUE (plugin->host().edits().empty()) << "nothing reaches the host";
        }
    }
}

TEST (PluginSettings, ChunkRoundTripInBothFlavours)
{
    // Both chunk flavours are tried: false saves a bank chunk and true a program chunk. Each gets
    // a freshly loaded instance.
    for (bool program : { false, true })
    {
        SCOPED_TRACE (program ? "program chunk" : "bank chunk");
        auto plugin = loadModule();
        for (int i = 0; i < plugin->numParams(); ++i)
            plugin->setParameter (i, (float) ((i * 37) % 101) / 100.0f);
        const auto saved = values (*plugin);
        const auto chunk = plugin->chunk (program);
        ASSERT_FALSE (chunk.empty());

        // Overwriting everything with 0.5 before loading makes a parameter the chunk fails to
        // restore stand out, unless its saved value happened to be 0.5.
        for (int i = 0; i < plugin->numParams(); ++i)
            plugin->setParameter (i, 0.5f);
        plugin->setChunk (chunk, program);

        const auto restored = values (*plugin);
        for (size_t i = 0; i < saved.size(); ++i)
            EXPECT_NEAR (restored[i], saved[i], 0.00005f) << "host index " << i;
        // The chunk must be byte-identical after the round trip, so a load followed by a save is a
        // fixed point.
        EXPECT_EQ (plugin->chunk (program), chunk) << "saving again gives the same document";
    }
}

TEST (PluginSettings, ExtraAttributeSurvivesThroughTheHost)
{
    auto plugin = loadModule();
    // A fractional rate, and mainsOn so the rate is in use; the saved samplerate attribute then
    // shows the rate truncated to a whole number.
    plugin->setSampleRate (96000.75);
    plugin->mainsOn();
    // The document mixes out-of-range numbers, a non-numeric value, an unknown attribute, an empty
    // attribute and one plain value.
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?> <settings hp_reso="1.5" lp_reso="-3" inertia="abc" )"
                             R"(extra="x" empty="" lfo2_phase="0.125"/>)";
    plugin->setChunk (envelope (text, (int32_t) text.size()), false);

    // hp_reso (host index 1) clamps 1.5 down to 1, lp_reso (index 4) clamps -3 up to 0, inertia
    // (index 7) reads "abc" as 0, and lfo2_phase (index 8 + 11 + 2 = 21) takes 0.125 exactly.
    EXPECT_EQ (plugin->parameter (1), 1.0f);
    EXPECT_EQ (plugin->parameter (4), 0.0f);
    EXPECT_EQ (plugin->parameter (7), 0.0f);
    EXPECT_EQ (plugin->parameter (8 + 11 + 2), 0.125f);
    EXPECT_EQ (plugin->parameter (3), 1.0f) << "absent attributes leave lp_freq at its default";

    const auto chunk = plugin->chunk (false);
    // Unknown attributes are carried into the next save, but empty ones are dropped.
    EXPECT_EQ (attributeOf (chunk, "extra"), "x");
    EXPECT_EQ (attributeOf (chunk, "empty"), "<absent>");
    const auto xml = bzf::host::xmlFromChunk (chunk).value_or ("");
    // The carried attribute is placed by its name among the descriptive attributes: "daw" <
    // "extra" < "plugin".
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
    // Only the 8-byte header is kept, while its length field still claims the whole text.
    headerOnly.resize (8);
    // The cases are: header only, wrong magic, zero length, negative length, an unclosed value
    // (whose length field still covers its 24 bytes), and a root element with another name.
    const std::vector<std::vector<uint8_t>> broken {
        headerOnly,
        envelope (good, (int32_t) good.size(), 0x12345678),
        envelope (good, 0),
        envelope (good, -5),
        envelope (R"(<settings hp_freq="0.9/>)", 24),
        envelope (R"(<other hp_freq="0.9"/>)", 22),
    };

    auto plugin = loadModule();
    // The first parameter is moved off its default, so a load that reset everything to defaults
    // would also fail the comparison.
    plugin->setParameter (0, 0.3f);
    const auto before = values (*plugin);
    for (size_t i = 0; i < broken.size(); ++i)
    {
        // Each broken chunk is offered as a bank chunk and then as a program chunk, and neither
        // may change any value.
        plugin->setChunk (broken[i], false);
        plugin->setChunk (broken[i], true);
        EXPECT_EQ (values (*plugin), before) << "case " << i;
    }
}

} // namespace
