// The parameter table against what hosts keep of it, what the texts show and
// what the engine makes of each value.

#include "HostFacing.h"
#include "TableTexts.h"
#include "engine/ControlScales.h"
#include "parameters/ParameterTable.h"
#include "shell/MainAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace brantix;
using parameter_test::host;
using parameter_test::textDisagreement;

// The rows of a tab-separated file, without comments and the header line.
std::vector<std::vector<std::string>> readRows (const char* path)
{
    std::ifstream in (path);
    EXPECT_TRUE (in) << "cannot read " << path;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#' || line.rfind ("index\t", 0) == 0)
            continue;
        std::vector<std::string> fields;
        std::istringstream stream (line);
        for (std::string field; std::getline (stream, field, '\t');)
            fields.push_back (field);
        rows.push_back (fields);
    }
    return rows;
}

std::string printed (const char* format, double value)
{
    char text[32] {};
    std::snprintf (text, sizeof (text), format, value);
    return text;
}

// The two files describe what hosts store in projects; the table must say
// the same, row by row.
TEST (ParameterTable, SaysWhatVst3HostsKeep)
{
    const auto rows = readRows (BZF_VST3_PARAMETER_TABLE);
    const auto& table = parameterTable();
    ASSERT_EQ (rows.size(), table.size() + 1) << "every parameter and the wrapper's Bypass";

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& entry = table[i];
        const auto& row = rows[i];
        SCOPED_TRACE ("row " + std::to_string (i));
        ASSERT_EQ (row.size(), 5u);
        EXPECT_EQ (row[0], std::to_string (i));
        // The framework's VST3 wrapper hashes the ID and clears the top bit.
        EXPECT_EQ (row[1], std::to_string ((uint32_t) juce::String (entry.id).hashCode() & 0x7fffffffu));
        EXPECT_EQ (row[2], entry.id);
        EXPECT_EQ (row[3], entry.name);
        EXPECT_EQ (row[4], printed ("%.6f", entry.defaultValue));
    }
    EXPECT_EQ (rows.back()[3], "Bypass");
}

TEST (ParameterTable, SaysWhatLv2HostsKeep)
{
    const auto rows = readRows (BZF_LV2_PARAMETER_TABLE);
    const auto& table = parameterTable();
    ASSERT_EQ (rows.size(), table.size());

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& entry = table[i];
        const auto& row = rows[i];
        SCOPED_TRACE ("row " + std::to_string (i));
        ASSERT_EQ (row.size(), 6u);
        EXPECT_EQ (row[0], std::to_string (i));
        EXPECT_EQ (row[1], std::string (JucePlugin_LV2URI) + ":" + entry.id);
        EXPECT_EQ (row[2], entry.name);
        EXPECT_EQ (row[3], "0");
        EXPECT_EQ (row[4], "1");
        EXPECT_EQ (row[5], printed ("%g", entry.defaultValue));
    }
}

TEST (ParameterTable, LookupByIdFindsEveryEntryAndNothingElse)
{
    const auto& table = parameterTable();
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ (parameterIndex (table[i].id), (int) i) << table[i].id << " (IDs are unique)";
        EXPECT_EQ (findParameter (table[i].id), &table[i]);
    }
    for (const char* unknown : { "", "hp_fre", "hp_freq ", "HP_FREQ", "lfo7_speed", "lfo1T_lfo1", "seq11_hpf" })
    {
        EXPECT_EQ (parameterIndex (unknown), -1) << unknown;
        EXPECT_EQ (findParameter (unknown), nullptr) << unknown;
    }
}

// The values each parameter is tried at: the ends, the default, points
// between and every point of a list.
std::vector<float> probes (const ParameterEntry& entry)
{
    std::vector<float> values { 0.0f, 1.0f, entry.defaultValue, 1.0e-4f, 0.25f, 0.3f, 0.5f, 0.77f, 0.9999f };
    if (entry.kind != ParameterKind::continuous)
        for (int i = 0; i < entry.steps; ++i)
            values.push_back ((float) i / (float) (entry.steps - 1));
    return values;
}

// Through the processor's parameters as a host reaches them: each text says
// what the table says the value is, and typed back it shows again.
TEST (ParameterTable, EveryParameterShowsItsValueAndTakesTheTextBack)
{
    MainAudioProcessor p;
    const auto& table = parameterTable();
    ASSERT_EQ (p.getParameters().size(), (int) table.size());

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& entry = table[i];
        auto& parameter = host (*p.getParameters()[(int) i]);
        SCOPED_TRACE (entry.id);
        EXPECT_EQ (parameter.getName (1024), juce::String (entry.name));

        for (const float value : probes (entry))
        {
            const auto shown = parameter.getText (value, 1024).toStdString();
            if (const auto wrong = textDisagreement (entry, value, shown))
                ADD_FAILURE() << "at " << value << ": " << *wrong;

            parameter_test::setValue (parameter, value > 0.5f ? 0.0f : 1.0f);
            const float typed = parameter.getValueForText (shown);
            EXPECT_EQ (parameter.getText (typed, 1024).toStdString(), shown) << "typed back from " << value;
        }
    }
}

// What the engine makes of a value, in the unit its text shows: the cutoffs
// and the free LFO rate in Hz as the engine computes them, resonances and
// amounts in percent of their full range, the offset in quarter notes and
// choices as entry indexes. Nothing for the LFO phase, whose text is a
// share of a cycle.
std::optional<double> engineQuantity (const ParameterEntry& entry, float v)
{
    const float e = engineValue (entry, v);
    switch (entry.engineUnit)
    {
        case EngineUnit::position:
            if (entry.id == "hp_freq" || entry.id == "lp_freq")
                return brantix::cutoffHz (e);
            if (entry.id.find ("_speed") != std::string::npos)
                return brantix::lfoRateHz (e);  // the free-running rate
            if (entry.display == DisplayMode::percent)
                return 100.0 * e;
            return {};
        case EngineUnit::signedUnit:   return 100.0 * e;
        case EngineUnit::quarterNotes:
        case EngineUnit::choice:       return e;
        case EngineUnit::noteLength:
        case EngineUnit::none:         return {};
    }
    return {};
}

// The numbers users read are the numbers the engine runs on.
TEST (ParameterTable, TextsShowWhatTheEngineRuns)
{
    for (const auto& entry : parameterTable())
    {
        SCOPED_TRACE (entry.id);
        if (entry.engineUnit == EngineUnit::none)
        {
            static const std::set<std::string> unread { "link", "inertia", "seq_unit", "srnd_hpf", "srnd_lpf" };
            EXPECT_EQ (unread.count (entry.id), 1u) << "the engine reads every other parameter";
            continue;
        }

        for (int i = 0; i <= 200; ++i)
        {
            const float v = (float) i / 200.0f;
            if (const auto quantity = engineQuantity (entry, v))
            {
                EXPECT_NEAR (displayValue (entry, v), *quantity, 1.0e-5 * std::abs (*quantity) + 1.0e-5) << "at " << v;
            }
        }
    }
}

// "3/8 bar" -> 1.5 quarter notes, "16 bars" -> 64.
double quarterNotesOf (const std::string& noteValue)
{
    double numerator = 0.0, denominator = 1.0;
    if (std::sscanf (noteValue.c_str(), "%lf/%lf", &numerator, &denominator) < 1)
        return -1.0;
    return 4.0 * numerator / denominator;
}

TEST (ParameterTable, NoteValueNamesTellTheirLengths)
{
    for (const char* id : { "lfo1_mode", "lfo6_mode" })
    {
        const auto& entry = *findParameter (id);
        ASSERT_EQ (entry.engineUnit, EngineUnit::noteLength);
        ASSERT_EQ (entry.entries.size(), (size_t) entry.steps);
        for (int i = 0; i < entry.steps; ++i)
        {
            const float v = (float) i / (float) (entry.steps - 1);
            EXPECT_NEAR (engineValue (entry, v), quarterNotesOf (entry.entries[(size_t) i]), 1.0e-6)
                << id << " " << entry.entries[(size_t) i];
        }
    }
}

struct EngineCase
{
    const char* id;
    float normalised;
    float expected;
};

void PrintTo (const EngineCase& c, std::ostream* os) { *os << c.id << " at " << c.normalised; }

class EngineValue : public ::testing::TestWithParam<EngineCase> {};

// Values a host may write beyond the range, and NaN: an index within the
// list where the engine reads a list, never a read past it.
TEST_P (EngineValue, AtTheEdges)
{
    const auto c = GetParam();
    const float value = engineValue (*findParameter (c.id), c.normalised);
    if (std::isnan (c.expected))
        EXPECT_TRUE (std::isnan (value)) << value;
    else
        EXPECT_EQ (value, c.expected);
}

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P (
    Table, EngineValue,
    ::testing::Values (EngineCase { "lfo1_mode", 0.0f, 64.0f }, EngineCase { "lfo1_mode", 1.0f, 0.125f },
                       EngineCase { "lfo1_mode", 9.0f / 16.0f, 1.5f }, EngineCase { "lfo1_mode", notANumber, 64.0f },
                       EngineCase { "lfo1_mode", -0.5f, 64.0f }, EngineCase { "lfo1_mode", 3.0f, 0.125f },
                       EngineCase { "lfo1_mode", infinity, 0.125f }, EngineCase { "lfo1_mode", -infinity, 64.0f },
                       EngineCase { "hp_mode", notANumber, 0.0f }, EngineCase { "hp_mode", 1.0f, 9.0f },
                       EngineCase { "lfo2_shape", 6.0f / 29.0f, 6.0f }, EngineCase { "lfo1_sync", 1.0f / 18.0f, 1.0f },
                       EngineCase { "seq_offs", 0.0f, -1024.0f }, EngineCase { "seq_offs", 0.5f, 0.0f },
                       EngineCase { "seq_offs", 0.5f + 4.0f / 2048.0f, 4.0f }, EngineCase { "seq_offs", 1.0f, 1024.0f },
                       EngineCase { "lfo3T_lpf", 0.0f, -1.0f }, EngineCase { "lfo3T_lpf", 0.75f, 0.5f },
                       EngineCase { "seq4_hpf", 1.0f, 1.0f }, EngineCase { "lfo1_curve", 0.5f, 0.0f },
                       EngineCase { "lfo1_speed", 0.25f, 0.25f }, EngineCase { "hp_freq", notANumber, notANumber },
                       EngineCase { "lfo1_phase", 0.3f, 0.3f }, EngineCase { "lp_reso", 1.0f, 1.0f }));

} // namespace
