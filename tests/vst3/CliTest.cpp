// bzf-vst3host's refusals: one line, a non-zero exit, nothing left behind.

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "Vst3TestSupport.h"
#include "bzf/host/SettingsChunk.h"

namespace {

using namespace bzf::test;

// The component class ID a preset of this plug-in carries in its header; the save-state test
// compares it with the class ID the tool reports.
const std::string kClassId = "ABCDEF019182FAEB4272747857617839";

// Reads `size` bytes from `at` as an unsigned little-endian number. The loop starts at the last
// byte so each earlier byte lands lower: bytes 01 00 00 00 with size 4 give 1. `at()` throws if
// the range runs past the end, and a size above 8 would shift bytes out.
std::uint64_t littleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | bytes.at(at + static_cast<std::size_t>(i));
    return v;
}

// The plug-in's 99 parameter values in a saved settings document, in order
// (the host's attributes after them, such as the time, differ from save to save).
std::vector<std::pair<std::string, std::string>> parameterValues(const std::vector<std::uint8_t>& document)
{
    // If either step fails, `attributes` stays empty, the expectation records a failure and the
    // caller gets an empty list, so a later equality check fails instead of reading garbage.
    const auto xml = bzf::host::xmlFromChunk(document);
    auto attributes = xml ? bzf::host::rootAttributes(*xml) : std::nullopt;
    EXPECT_TRUE(attributes.has_value()) << "not a settings document";
    // Fewer than 99 attributes also yields an empty list, so a short document never compares equal
    // to a full one.
    if (!attributes || attributes->size() < 99)
        return {};
    // Keeps only the first 99; anything the host adds after them varies between saves.
    attributes->resize(99);
    return *attributes;
}

// The chunk with this ID in a .vstpreset, read by the layout VST3 hosts use;
// a test failure and nothing when the file does not have it.
std::vector<std::uint8_t> presetChunk(const std::vector<std::uint8_t>& file, const std::string& id)
{
    // An EXPECT does not stop the function, so each checked bound is followed by its own early
    // return before bytes are indexed.
    EXPECT_GE(file.size(), 48u);
    if (file.size() < 48)
        return {};
    // Header layout as read here: "VST3" at 0, a 4-byte version at 4, the class ID text at 8 to 40
    // and the 8-byte offset of the chunk list at 40.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "VST3");
    EXPECT_EQ(littleEndian(file, 4, 4), 1u) << "version";
    const std::size_t list = littleEndian(file, 40, 8);
    EXPECT_LE(list + 8, file.size());
    if (list + 8 > file.size())
        return {};
    EXPECT_EQ(std::string(file.begin() + static_cast<long>(list), file.begin() + static_cast<long>(list) + 4), "List");
    // The list holds "List", a 4-byte entry count, then 20-byte entries: 4-byte ID, 8-byte offset,
    // 8-byte size. With the list at 1000, entry 1 starts at 1000 + 8 + 20 = 1028.
    const std::size_t count = littleEndian(file, list + 4, 4);
    // The loop also stops at an entry that would run past the file, so a count larger than the
    // file can hold never reads out of range.
    for (std::size_t e = 0; e < count && list + 8 + (e + 1) * 20 <= file.size(); ++e)
    {
        const std::size_t entry = list + 8 + e * 20;
        const std::size_t offset = littleEndian(file, entry + 4, 8), size = littleEndian(file, entry + 12, 8);
        if (std::string(file.begin() + static_cast<long>(entry), file.begin() + static_cast<long>(entry) + 4) != id)
            continue;
        // The chunk data must lie before the list; the next line's bound is checked separately, so
        // the slice stays inside the file even when this expectation fails.
        EXPECT_LE(offset + size, list) << "a chunk overlaps the list";
        if (offset + size > file.size())
            return {};
        return std::vector<std::uint8_t>(file.begin() + static_cast<long>(offset),
                                         file.begin() + static_cast<long>(offset + size));
    }
    // Reached when no entry has the ID, or when the count or file size ends the scan first.
    ADD_FAILURE() << "no " << id << " chunk";
    return {};
}

TEST(Vst3Cli, BadInputGivesOneLineErrorAndLeavesNoFiles)
{
    // Every fixture must exist before `before` is taken, because each case requires the directory
    // to look exactly as it did then.
    TempDir dir;
    namespace fs = std::filesystem;
    // A directory named like a bundle, with no Contents folder or module.
    const std::string empty = dir.file("Empty.vst3");
    fs::create_directories(empty);
    const std::string textBundle = dir.file("Text.vst3");
    fs::create_directories(textBundle + "/Contents/x86_64-linux");
    writeFile(textBundle + "/Contents/x86_64-linux/Text.so", "plain text\n");
    writeFile(dir.file("empty.bin"), std::string());
    writeFile(dir.file("text.bin"), "plain text\n");
    // Another plug-in's settings document, and presets that are not this one's.
    writeFile(dir.file("other.bin"), settingsChunk("<settings volume=\"0.5\" pan=\"0.5\"/>"));
    // One of this plug-in's own parameters, wrapped under a different class ID so that only the ID
    // mismatch can cause the refusal.
    const auto ownSettings = settingsChunk("<settings lp_freq=\"0.4\"/>");
    writeFile(dir.file("other.vstpreset"), vstPresetOf("ABCDEF019182FAEB4272747857617840", ownSettings));
    // The right class ID, but the settings inside name parameters this plug-in does not have.
    writeFile(dir.file("foreign.vstpreset"), vstPresetOf(kClassId, settingsChunk("<settings volume=\"0.5\"/>")));
    const auto before = dir.entries();

    const std::string out = dir.file("out.wav");
    const std::string bundle = kVst3Bundle;
    using Args = std::vector<std::string>;
    const struct
    {
        const char* what;
        Args args;
    } cases[] = {
        { "missing bundle", { "render", dir.file("absent.vst3"), "--out", out } },
        { "the VST2 module", { "render", kVst2Module, "--out", out } },
        { "a folder that is no bundle", { "info", dir.path() } },
        { "a bundle without a module", { "render", empty, "--out", out } },
        { "a bundle with a text file as module", { "info", textBundle } },
        { "unknown parameter", { "render", bundle, "--out", out, "--set", "noSuchParam=0.5" } },
        { "parameter index out of range", { "render", bundle, "--out", out, "--set", "100=0.5" } },
        { "parameter text the plug-in cannot read", { "render", bundle, "--out", out, "--set", "lp_freq=loud" } },
        { "choice text the plug-in cannot read", { "save-state", bundle, "--out", out, "--set", "lp_mode=96 dB/oct" } },
        { "--set without =", { "render", bundle, "--out", out, "--set", "lp_freq" } },
        { "rate 0", { "render", bundle, "--out", out, "--rate", "0" } },
        { "block 0", { "render", bundle, "--out", out, "--block", "0" } },
        { "seconds nan", { "render", bundle, "--out", out, "--seconds", "nan" } },
        { "play at tempo 0", { "render", bundle, "--out", out, "--play", "0" } },
        { "no --out", { "render", bundle } },
        { "unknown option", { "render", bundle, "--out", out, "--volume", "11" } },
        { "missing input file", { "render", bundle, "--in", dir.file("absent.wav"), "--out", out } },
        { "missing state file", { "render", bundle, "--state", dir.file("absent.bin"), "--out", out } },
        { "empty state file", { "info", bundle, "--state", dir.file("empty.bin") } },
        { "text file as state", { "render", bundle, "--state", dir.file("text.bin"), "--out", out } },
        { "another plug-in's settings", { "info", bundle, "--state", dir.file("other.bin") } },
        { "another plug-in's settings before own ones",
          { "save-state", bundle, "--state", dir.file("other.bin"), "--out", out } },
        { "preset of another class", { "render", bundle, "--state", dir.file("other.vstpreset"), "--out", out } },
        { "preset of this class holding other settings", { "info", bundle, "--state", dir.file("foreign.vstpreset") } },
        { "output folder missing", { "render", bundle, "--out", dir.file("nowhere/out.wav") } },
        { "info without a bundle", { "info" } },
        { "unknown command", { "frobnicate", bundle } },
        { "save-state without --out", { "save-state", bundle } },
        { "save-state setting an unknown parameter", { "save-state", bundle, "--set", "nope=0.5", "--out", out } },
        { "save-state into a missing folder", { "save-state", bundle, "--out", dir.file("nowhere/state.bin") } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto r = runVst3Tool(c.args);
        // A clean refusal must return a non-zero exit code below 128; anything from 128 up is
        // reported as a crash.
        EXPECT_NE(r.exitCode, 0);
        EXPECT_LT(r.exitCode, 128) << "crashed";
        // The whole error is one line: stderr holds exactly one newline.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // rfind from position 0 matches only at the start, so this is a prefix test for the tool's
        // name.
        EXPECT_EQ(r.err.rfind("bzf-vst3host: ", 0), 0u) << r.err;
        // Comparing the whole listing catches a partial output file or a temporary one that the
        // refusal failed to remove.
        EXPECT_EQ(dir.entries(), before) << "an output or temporary file was left behind";
    }
}

TEST(Vst3Cli, EditorWithoutADisplayIsRefused)
{
    // env -u removes DISPLAY from the child's environment, so the tool cannot find a display
    // however the test runner was started.
    const auto r = runProgram({ "/usr/bin/env", "-u", "DISPLAY", BZF_VST3HOST_TOOL, "editor", kVst3Bundle });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "bzf-vst3host: the editor needs an X display and DISPLAY is not set (try xvfb-run -a)\n");
}

} // namespace

namespace {

using namespace bzf::test;

TEST(Vst3Cli, SaveStateWritesAVstPresetThatEveryToolLoads)
{
    TempDir dir;
    const auto sets = setEveryParameter(11);
    const std::string preset = dir.file("Factory Sweep.vstpreset"), document = dir.file("document.bzf");
    // Both saves use the same arguments; only the output name differs, so the .vstpreset ending
    // alone decides that the first file is written as a preset and the second as a settings
    // document.
    for (const auto& out : { preset, document })
    {
        const auto r = runVst3Tool(joined({ "save-state", kVst3Bundle, "--out", out }, sets));
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // As hosts keep presets: the effect's class ID, and the component state
    // whole (the settings document, then the wrapper's tail) as "Comp".
    const auto file = readFile(preset);
    ASSERT_GE(file.size(), 48u);
    // Bytes 8 to 40 of the header hold the class ID as 32 characters, and it must equal both the
    // ID the module reports and the pinned one.
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 40), vst3Info().fields["component class"]);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 40), kClassId);
    const auto component = presetChunk(file, "Comp");
    const auto settings = parameterValues(readFile(document));
    ASSERT_EQ(settings.size(), 99u);
    // The Comp chunk starts with the same settings document that save-state writes on its own.
    EXPECT_EQ(parameterValues(component), settings);
    // Checked first so that `end() - 15` below cannot step before the start of the data.
    ASSERT_GT(component.size(), 15u);
    // The wrapper's tail ends the component state, so the chunk is the whole state and not just
    // the document.
    EXPECT_EQ(std::string(component.end() - 15, component.end()), "JUCEPrivateData");

    // Each tool loads it (the VST3 one through the SDK's preset reader and
    // setComponentState) and saves the same settings again.
    using Args = std::vector<std::string>;
    const struct
    {
        const char* tool;
        Args args;
    } loaders[] = {
        { "bzf-vst3host", { BZF_VST3HOST_TOOL, "save-state", kVst3Bundle } },
        { "bzf-vsthost", { BZF_VSTHOST_TOOL, "save-state", kVst2Module } },
        { "bzf-lv2host",
          { BZF_LV2HOST_TOOL, "save-state", "https://brantix.example/plugins/zephrin-filter", "--bundle", BZF_LV2_BUNDLE } },
    };
    // Each host tool, VST3, VST2 and LV2, reads the preset with --state and saves it again; it
    // must succeed with empty stderr and reproduce the original 99 values.
    for (const auto& l : loaders)
    {
        SCOPED_TRACE(l.tool);
        const std::string again = dir.file(std::string(l.tool) + ".bzf");
        const auto r = runProgram(joined(l.args, { "--state", preset, "--out", again }));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(parameterValues(readFile(again)), settings);
    }
}

TEST(Vst3Cli, SetTakesThePluginsOwnTextAndKeysInAnyCase)
{
    // Key and value as typed, the parameter's ID, and its text afterwards.
    const struct
    {
        // Keys may be given as the ID in any case or as the display name; values may be the
        // plug-in's own text or a bare number, so "hp_reso=0.5" is read as 50 %.
        const char* set;
        const char* id;
        const char* text;
    } cases[] = {
        { "LP_FREQ=1 kHz", "lp_freq", "1000 Hz" },
        { "highpass frequency=250", "hp_freq", "250 Hz" },
        { "lp_reso=45 %", "lp_reso", "45 %" },
        { "Lowpass Mode=24 dB/oct", "lp_mode", "24 dB/oct" },
        { "hp_reso=0.5", "hp_reso", "50 %" },
    };
    std::vector<std::string> sets;
    // Each case becomes a "--set" argument followed by its text, and all of them go into one save.
    for (const auto& c : cases)
        sets.insert(sets.end(), { "--set", c.set });

    TempDir dir;
    const std::string vst3 = dir.file("vst3.bzf"), vst2 = dir.file("vst2.bzf");
    const auto r3 = runVst3Tool(joined({ "save-state", kVst3Bundle, "--out", vst3 }, sets));
    ASSERT_EQ(r3.exitCode, 0) << r3.err;
    const auto r2 = runProgram(joined({ BZF_VSTHOST_TOOL, "save-state", kVst2Module, "--out", vst2 }, sets));
    ASSERT_EQ(r2.exitCode, 0) << r2.err;
    // Both formats get the same arguments, so any difference between them comes from how each one
    // reads the text.
    EXPECT_EQ(parameterValues(readFile(vst2)), parameterValues(readFile(vst3)))
        << "the two formats read the text differently";

    // The VST3 tool reloads its own saved document, and each parameter's text then shows how the
    // typed value was understood.
    const auto info = vst3Info({ "--state", vst3 });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.set);
        const auto it = std::find_if(info.parameters.begin(), info.parameters.end(),
                                     [&](const Vst3Parameter& p) { return p.id == c.id; });
        ASSERT_NE(it, info.parameters.end());
        EXPECT_EQ(it->text, c.text);
    }
}

TEST(Vst3Cli, CommandHelpPrintsThatCommandsUsage)
{
    const struct
    {
        const char* command;
        std::vector<std::string> mentions, omits;
    } cases[] = {
        { "info", { "--state FILE" }, { "bzf-vst3host render", "--set KEY" } },
        { "render", { "--set KEY=VALUE", "1 kHz", "--play BPM" }, { "bzf-vst3host editor", "writes a .vstpreset" } },
        { "save-state", { ".vstpreset", "--set KEY=VALUE" }, { "--play" } },
        { "editor", { "--state FILE" }, { "--play", "bzf-vst3host info" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        const auto r = runVst3Tool({ c.command, "--help" });
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        // Every command's help must start with "usage:\n  bzf-vst3host <command> ", again tested
        // as a prefix with rfind at 0.
        EXPECT_EQ(r.out.rfind(std::string("usage:\n  bzf-vst3host ") + c.command + " ", 0), 0u) << r.out;
        for (const auto& m : c.mentions)
            EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
        // The omitted strings belong to other commands' usage, so this fails if a command prints
        // the full help instead of its own.
        for (const auto& m : c.omits)
            EXPECT_EQ(r.out.find(m), std::string::npos) << m << "\n" << r.out;
    }
}

} // namespace
