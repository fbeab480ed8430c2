// Settings documents between the VST2 and VST3 builds, and states that are
// not documents, loaded through the VST3 interface.

#include <cstdio>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "Vst3TestSupport.h"
#include "bzf/host/SettingsChunk.h"

namespace {

using namespace bzf::test;
using Args = std::vector<std::string>;

void saveDocument(bool vst3, const std::string& out, const Args& sets)
{
    const Args args = joined({ "save-state", vst3 ? kVst3Bundle : kVst2Module, "--out", out }, sets);
    const auto r = vst3 ? runVst3Tool(args) : runTool(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

// The value each --set of setEveryParameter gives, as info prints it.
std::vector<std::string> printedValues(const Args& sets)
{
    std::vector<std::string> values;
    for (std::size_t i = 1; i < sets.size(); i += 2)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%.6f", std::stod(sets[i].substr(sets[i].find('=') + 1)));
        values.push_back(text);
    }
    return values;
}

TEST(Vst3State, DocumentSavedByEitherBuildLoadsInTheOther)
{
    const Args sets = setEveryParameter(11);
    const auto expected = printedValues(sets);
    for (const bool savedByVst3 : { false, true })
    {
        SCOPED_TRACE(savedByVst3 ? "saved by the VST3 build" : "saved by the VST2 build");
        TempDir dir;
        const std::string document = dir.file("settings.bin");
        saveDocument(savedByVst3, document, sets);

        const auto vst3 = vst3Info({ "--state", document });
        const auto vst2 = vst2Parameters({ "--state", document });
        ASSERT_EQ(vst3.parameters.size(), 100u);
        ASSERT_EQ(vst2.size(), 99u);
        for (std::size_t i = 0; i < 99; ++i)
        {
            SCOPED_TRACE(vst2[i].id);
            EXPECT_EQ(vst2[i].value, expected[i]);
            EXPECT_EQ(vst3.parameters[i].value, expected[i]);
            EXPECT_EQ(vst3.parameters[i].text, vst2[i].display);
        }
    }
}

TEST(Vst3State, SavedFileIsThePluginsDocumentWithoutTheWrapperTail)
{
    TempDir dir;
    const std::string document = dir.file("settings.bin");
    saveDocument(true, document, setArgs({ { "lp_freq", "0.3" } }));
    const auto bytes = readFile(document);

    const auto xml = bzf::host::xmlFromChunk(bytes);
    ASSERT_TRUE(xml.has_value()) << "not a settings document";
    // The envelope's text and its zero byte end the file: nothing follows.
    EXPECT_EQ(bytes.size(), 8 + xml->size() + 1);
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("JUCEPrivateData"), std::string::npos);

    // The info report counts the same document inside the component state,
    // and the host takes it for a document of the plug-in's.
    const auto loaded = runVst3Tool({ "info", kVst3Bundle, "--state", document });
    EXPECT_EQ(loaded.err, "");
    const auto info = parseVst3Info(loaded.out);
    EXPECT_EQ(info.fields.at("state").find(std::to_string(bytes.size() + 60) + " bytes: settings document "
                                           + std::to_string(bytes.size()) + " bytes"),
              0u)
        << info.fields.at("state");
}

TEST(Vst3State, DocumentPassesThroughTheVst3BuildWhole)
{
    // Loaded into the VST3 build and saved again, a VST2 document keeps every
    // attribute but the ones that describe the saving host and moment.
    const std::set<std::string> hostAttributes { "date_modified", "daw", "samplerate" };
    TempDir dir;
    saveDocument(false, dir.file("vst2.bin"), setEveryParameter(13));
    saveDocument(true, dir.file("vst3.bin"), { "--state", dir.file("vst2.bin") });

    const auto attributes = [&](const std::string& path) {
        const auto xml = bzf::host::xmlFromChunk(readFile(path));
        EXPECT_TRUE(xml.has_value()) << path;
        const auto all = bzf::host::rootAttributes(xml.value_or(""));
        std::vector<std::pair<std::string, std::string>> kept;
        for (const auto& a : all.value_or(decltype(all)::value_type {}))
            if (hostAttributes.count(a.first) == 0)
                kept.push_back(a);
        return kept;
    };
    const auto before = attributes(dir.file("vst2.bin"));
    EXPECT_GE(before.size(), 99u);
    EXPECT_EQ(attributes(dir.file("vst3.bin")), before);
}

std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// A settings envelope of about 8 MB whose text starts like a real document
// (with values of its own) and never ends its root element.
std::vector<std::uint8_t> hugeUnfinishedDocument()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <settings hp_freq=\"0.9000\" lp_freq=\"0.1000\" ";
    text.append(8u << 20, 'x');
    const auto length = static_cast<std::uint32_t>(text.size() + 1);
    std::vector<std::uint8_t> bytes { 'V', 'C', '2', '!' };
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(length >> shift));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

class Vst3BadState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saveDocument(false, good, setEveryParameter(3));
        before = vst3Info({ "--state", good }).parameters;
        ASSERT_EQ(before.size(), 100u);
    }

    // Loads the good document, then the bad state unchecked (the tool itself
    // refuses it with --state): the plug-in must live and every parameter
    // keep its value and text. Returns the tool's warnings.
    std::string expectRefused(const std::vector<std::uint8_t>& bytes)
    {
        writeFile(bad, bytes);
        const auto checked = runVst3Tool({ "info", kVst3Bundle, "--state", good, "--state", bad });
        EXPECT_EQ(checked.exitCode, 1);
        EXPECT_EQ(checked.out, "");
        const auto r = runVst3Tool({ "info", kVst3Bundle, "--state", good, "--unchecked-state", bad });
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const auto after = parseVst3Info(r.out).parameters;
        EXPECT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        {
            EXPECT_EQ(after[i].value, before[i].value) << before[i].name;
            EXPECT_EQ(after[i].text, before[i].text) << before[i].name;
        }
        return r.err;
    }

    TempDir dir;
    const std::string good = dir.file("good.bin");
    const std::string bad = dir.file("bad.bin");
    std::vector<Vst3Parameter> before;
};

TEST_F(Vst3BadState, GarbageIsRefused)
{
    // The tool names the file; the plug-in, given it anyway, says nothing.
    EXPECT_EQ(expectRefused(randomBytes(4096, 1)), "");
    const auto r = runVst3Tool({ "info", kVst3Bundle, "--state", bad });
    EXPECT_EQ(r.err, "bzf-vst3host: state '" + bad + "' is not a settings document of '" + kVst3Bundle + "'\n");
}

TEST_F(Vst3BadState, FirstHalfOfADocumentIsRefused)
{
    // Another document than the loaded one, so that half of it applied shows.
    saveDocument(false, dir.file("other.bin"), setEveryParameter(4));
    auto bytes = readFile(dir.file("other.bin"));
    ASSERT_GT(bytes.size(), 1000u);
    bytes.resize(bytes.size() / 2);
    expectRefused(bytes);
}

TEST_F(Vst3BadState, EightMegabytesAreRefused)
{
    expectRefused(hugeUnfinishedDocument());
    expectRefused(randomBytes(8u << 20, 2));
}

// The framework's VST3 wrapper (JUCE 7.0.5) trusts the size in a state's
// "JUCEPrivateData" tail: 29 bytes with a false size make it read far outside
// the state, and the plug-in crashed. The module is built from a copy that checks it.
TEST_F(Vst3BadState, WrapperTailWithAFalseSizeIsRefused)
{
    std::vector<std::uint8_t> bytes { '<', 'j', 'u', 'n', 'k', '>' };
    const std::uint64_t falseSize = (std::uint64_t { 1 } << 62) + 16;
    for (int shift = 0; shift < 64; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(falseSize >> shift));
    const std::string identifier = "JUCEPrivateData";
    bytes.insert(bytes.end(), identifier.begin(), identifier.end());
    expectRefused(bytes);
}

} // namespace
