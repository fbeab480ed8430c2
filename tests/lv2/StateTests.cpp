// The settings document through the LV2 state interface: it crosses between
// the LV2 and VST2 builds both ways, and damaged states change nothing.

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "Lv2TestSupport.h"

using namespace bzf::test;

namespace {

const std::vector<std::string> kSets { "--set", "lp_freq=0.4", "--set", "filtmode=0.1111", "--set",
                                       "lfo3T_hpr=0.9", "--set", "Highpass resonance=0.7" };

void saveWithLv2(const std::vector<std::string>& options, const std::string& out)
{
    const auto r = runLv2Host(join({ "save-state", kLv2Uri, "--out", out }, options));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

void saveWithVst2(const std::vector<std::string>& options, const std::string& out)
{
    const auto r = runProgram(join({ BZF_VSTHOST_TOOL, "save-state", BZF_VST2_MODULE, "--out", out }, options));
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

void expectTheEdits(const std::map<std::string, std::string>& values)
{
    ASSERT_EQ(values.size(), 99u);
    EXPECT_EQ(values.at("lp_freq"), "0.4000");
    EXPECT_EQ(values.at("filtmode"), "0.1111");
    EXPECT_EQ(values.at("lfo3T_hpr"), "0.9000");
    EXPECT_EQ(values.at("hp_reso"), "0.7000");
}

// The envelope of a saved document: "VC2!", the text's length (32-bit little
// endian), the text.
std::vector<std::uint8_t> envelope(const std::string& xml)
{
    std::vector<std::uint8_t> bytes(8 + xml.size());
    std::copy_n("VC2!", 4, bytes.begin());
    for (int i = 0; i < 4; ++i)
        bytes[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(xml.size() >> (8 * i));
    std::copy(xml.begin(), xml.end(), bytes.begin() + 8);
    return bytes;
}

// Every attribute but the save time.
std::vector<std::pair<std::string, std::string>> withoutSaveTime(std::vector<std::pair<std::string, std::string>> a)
{
    a.erase(std::remove_if(a.begin(), a.end(), [](const auto& p) { return p.first == "date_modified"; }), a.end());
    return a;
}

} // namespace

TEST(Lv2State, SettingsCrossBetweenTheVst2AndLv2Builds)
{
    TempDir dir;
    // VST2 to LV2: the LV2 build loads the file and saves the same values.
    const std::string fromVst2 = dir.file("vst2.state");
    const std::string throughLv2 = dir.file("through-lv2.state");
    saveWithVst2(kSets, fromVst2);
    saveWithLv2({ "--state", fromVst2 }, throughLv2);
    expectTheEdits(parameterValues(throughLv2));
    EXPECT_EQ(parameterValues(throughLv2), parameterValues(fromVst2));

    // LV2 to VST2: edits made with patch:Set, saved through the state
    // interface, load into the VST2 build.
    const std::string fromLv2 = dir.file("lv2.state");
    const std::string throughVst2 = dir.file("through-vst2.state");
    saveWithLv2(kSets, fromLv2);
    saveWithVst2({ "--state", fromLv2 }, throughVst2);
    expectTheEdits(parameterValues(throughVst2));
    EXPECT_EQ(parameterValues(throughVst2), parameterValues(fromLv2));
}

TEST(Lv2State, DamagedStatesChangeNothing)
{
    TempDir dir;
    const std::string base = dir.file("base.state");
    saveWithVst2(kSets, base);
    const std::string before = dir.file("before.state");
    saveWithLv2({ "--state", base }, before);
    const auto real = readFile(base);

    std::mt19937 random(20240613u);
    std::vector<std::uint8_t> garbage(3000);
    for (auto& b : garbage)
        b = static_cast<std::uint8_t>(random());
    // A well-formed envelope around a document that never ends.
    const std::string unterminated = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <settings lp_freq=\"0.1\" "
                                   + std::string(8u << 20, 'a');
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "random bytes", garbage },
        { "the first half of a real document", { real.begin(), real.begin() + static_cast<long>(real.size() / 2) } },
        { "an 8 MB document that never ends", envelope(unterminated) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string damaged = dir.file("damaged.state");
        const std::string after = dir.file("after.state");
        writeFile(damaged, c.bytes);
        // The tool refuses it; given to the plug-in anyway, it changes nothing.
        const auto checked = runLv2Host({ "save-state", kLv2Uri, "--state", base, "--state", damaged, "--out", after });
        EXPECT_EQ(checked.exitCode, 1) << checked.err;
        const auto r = runLv2Host({ "save-state", kLv2Uri, "--state", base, "--unchecked-state", damaged, "--out", after });
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(withoutSaveTime(settingsAttributes(after)), withoutSaveTime(settingsAttributes(before)));
    }
}

// LV2 hosts learn the plug-in's values only from its atom output: it must
// announce every value when it starts and after a state restore, or the
// host's controls and lanes read 0.
TEST(Lv2State, EveryValueIsAnnouncedAtTheStartAndAfterARestore)
{
    TempDir dir;
    const std::string base = dir.file("base.state");
    saveWithVst2(kSets, base);

    for (const bool restored : { false, true })
    {
        SCOPED_TRACE(restored ? "after a restore" : "at the start");
        std::vector<std::string> args { "info", kLv2Uri };
        if (restored)
            args.insert(args.end(), { "--state", base });
        const auto r = runLv2Host(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;

        std::map<std::string, float> announced;
        const std::string heading = "reported on the atom output in the first block:";
        const auto at = r.out.find(heading);
        ASSERT_NE(at, std::string::npos) << r.out;
        std::istringstream lines(r.out.substr(at));
        std::string line;
        std::getline(lines, line); // the heading
        while (std::getline(lines, line) && line.rfind("  ", 0) == 0)
        {
            std::istringstream fields(line);
            std::string uri;
            float value = 0.0f;
            fields >> uri >> value;
            ASSERT_FALSE(fields.fail()) << line;
            announced[uri.substr(uri.rfind(':') + 1)] = value;
        }
        // The tool prints four decimals.
        ASSERT_EQ(announced.size(), 99u) << r.out;
        EXPECT_NEAR(announced.at("lp_freq"), restored ? 0.4f : 1.0f, 5e-5f);
        EXPECT_NEAR(announced.at("hp_reso"), restored ? 0.7f : 0.0f, 5e-5f);
        EXPECT_NEAR(announced.at("lp_mode"), 2.0f / 9.0f, 5e-5f);
    }
}
