// What a VST3 host sees of the module: identity, buses and the parameter
// table, pinned, and equal to what the VST2 module reports.

#include <fstream>
#include <sstream>

#include <map>

#include <gtest/gtest.h>

#include "Vst3TestSupport.h"

namespace {

using namespace bzf::test;

// Hosts keep this class ID in their projects: a new one orphans every saved
// instance. The framework derives it from the manufacturer and plug-in codes.
constexpr const char* kComponentClassId = "ABCDEF019182FAEB4272747857617839";
constexpr const char* kControllerClassId = "ABCDEF011234ABCD4272747857617839";

TEST(Vst3Module, IdentityAndBusesArePinned)
{
    const auto info = vst3Info();
    const auto field = [&](const std::string& key) {
        const auto it = info.fields.find(key);
        return it == info.fields.end() ? std::string("<missing>") : it->second;
    };
    EXPECT_EQ(field("name"), "Brantix Zephrin Filter");
    EXPECT_EQ(field("vendor"), "Brantix");
    EXPECT_EQ(field("factory vendor"), "Brantix");
    EXPECT_EQ(field("version"), "1.0.0");
    EXPECT_EQ(field("categories"), "Fx|Filter");
    EXPECT_EQ(field("component class"), kComponentClassId);
    EXPECT_EQ(field("controller class"), kControllerClassId);
    EXPECT_EQ(field("factory classes"), "2");
    EXPECT_EQ(field("inputs"), "1 bus: Input (2 channels)");
    EXPECT_EQ(field("outputs"), "1 bus: Output (2 channels)");
    EXPECT_EQ(field("latency"), "0 samples");
    // The component state: the settings document, then the wrapper's tail
    // with its bypass switch.
    EXPECT_NE(field("state").find("wrapper tail 60 bytes (JUCEPrivateData Bypass=0)"), std::string::npos)
        << field("state");
}

// The checked-in table: index, VST3 parameter ID, parameter ID, name, default.
std::vector<std::vector<std::string>> checkedInTable()
{
    std::ifstream in(BZF_PARAMETER_TABLE);
    EXPECT_TRUE(in) << "cannot read " << BZF_PARAMETER_TABLE;
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> row;
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, '\t');)
            row.push_back(f);
        rows.push_back(row);
    }
    return rows;
}

TEST(Vst3Module, ParameterTableIsTheCheckedInOne)
{
    // IDs, order, names and defaults are what hosts store in projects and
    // automation; any change shows here as a row.
    const auto expected = checkedInTable();
    const auto info = vst3Info();
    ASSERT_EQ(info.parameters.size(), 100u);
    ASSERT_EQ(expected.size(), info.parameters.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto& p = info.parameters[i];
        const std::vector<std::string> actual { std::to_string(p.index), p.vst3Id, p.id, p.name, p.defaultValue };
        EXPECT_EQ(actual, expected[i]) << "row " << i;
    }
}

TEST(Vst3Module, WrapperBypassComesAfterThePluginsParameters)
{
    const auto info = vst3Info();
    ASSERT_EQ(info.parameters.size(), 100u);
    for (std::size_t i = 0; i < 99; ++i)
    {
        EXPECT_EQ(info.parameters[i].flags, "automatable") << info.parameters[i].id;
        EXPECT_NE(info.parameters[i].id, "-") << "row " << i << " has no parameter ID in the document";
    }
    const auto& bypass = info.parameters[99];
    EXPECT_EQ(bypass.name, "Bypass");
    EXPECT_EQ(bypass.id, "-"); // not in the settings document
    EXPECT_EQ(bypass.vst3Id, "1652125811"); // 'byps'
    EXPECT_EQ(bypass.flags, "automatable,bypass");
    EXPECT_EQ(bypass.steps, 1);
    EXPECT_EQ(bypass.defaultValue, "0.000000");
    EXPECT_EQ(bypass.text, "Off");
}

// Hosts step a choice through its grid (entry i at i / steps): the step
// count is one less than the choice's points; every other parameter is
// continuous.
TEST(Vst3Module, ChoicesHaveTheirStepCounts)
{
    const auto info = vst3Info();
    ASSERT_EQ(info.parameters.size(), 100u);
    std::map<std::string, int> choices { { "hp_mode", 9 }, { "lp_mode", 9 }, { "filtmode", 9 }, { "seq_unit", 9 } };
    for (int n = 1; n <= 6; ++n)
    {
        const std::string lfo = "lfo" + std::to_string(n);
        choices[lfo + "_mode"] = 16;
        choices[lfo + "_shape"] = 29;
        choices[lfo + "_sync"] = 9;
    }
    choices["link"] = 1;
    for (std::size_t i = 0; i < 99; ++i)
    {
        const auto& p = info.parameters[i];
        const auto it = choices.find(p.id);
        EXPECT_EQ(p.steps, it == choices.end() ? 0 : it->second) << p.id;
    }
}

TEST(Vst3Module, NamesDefaultsAndTextsAreTheVst2Modules)
{
    // Fresh (where the VST2 module's values are its defaults), and with a
    // document that moves every parameter, saved by the VST2 build.
    TempDir dir;
    const std::string document = dir.file("every.bin");
    std::vector<std::string> save { "save-state", kVst2Module, "--out", document };
    const auto sets = setEveryParameter(7);
    save.insert(save.end(), sets.begin(), sets.end());
    ASSERT_EQ(runTool(save).exitCode, 0);

    for (const bool withDocument : { false, true })
    {
        SCOPED_TRACE(withDocument ? "every parameter moved" : "fresh");
        const std::vector<std::string> extra = withDocument ? std::vector<std::string> { "--state", document }
                                                            : std::vector<std::string> {};
        const auto vst3 = vst3Info(extra);
        const auto vst2 = vst2Parameters(extra);
        ASSERT_EQ(vst2.size(), 99u);
        ASSERT_EQ(vst3.parameters.size(), 100u);
        int moved = 0;
        for (std::size_t i = 0; i < vst2.size(); ++i)
        {
            const auto& a = vst2[i];
            const auto& b = vst3.parameters[i];
            SCOPED_TRACE(a.id);
            EXPECT_EQ(b.id, a.id);
            EXPECT_EQ(b.name, a.name);
            EXPECT_EQ(b.units, a.label);
            EXPECT_EQ(b.value, a.value);
            EXPECT_EQ(b.text, a.display);
            if (!withDocument)
            {
                EXPECT_EQ(b.defaultValue, a.value);
            }
            moved += b.value != b.defaultValue ? 1 : 0;
        }
        if (withDocument)
        {
            EXPECT_GT(moved, 90) << "the document did not move the parameters";
        }
    }
}

} // namespace
