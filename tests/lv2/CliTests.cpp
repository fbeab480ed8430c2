// bzf-lv2host's failures: one line on stderr, a non-zero exit, no file left.

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "Lv2TestSupport.h"

using namespace bzf::test;

// Each case must be refused in the same way: a non-zero exit below 128 (shells report deaths by
// signal at 128 and above), exactly one stderr line starting with the tool's prefix, and a
// directory listing equal to the one taken before any run.
TEST(Lv2Cli, ErrorsGiveOneLineAndLeaveNoFiles)
{
    TempDir dir;
    const std::string emptyFolder = dir.file("empty");
    std::filesystem::create_directory(emptyFolder);
    // An empty file and a plain-text file give state inputs that cannot be read as a settings
    // chunk at all, unlike the two well-formed files that follow.
    writeFile(dir.file("empty.state"), std::string());
    writeFile(dir.file("text.state"), "plain text\n");
    // A well-formed settings chunk whose attributes are volume and pan; the save-state case
    // expects it to be refused for its content rather than its format.
    writeFile(dir.file("other.state"), settingsChunk("<settings volume=\"0.5\" pan=\"0.5\"/>"));
    // A preset file wrapping a well-formed settings chunk, used by the "preset of another class"
    // case; the class ID string is passed as it stands.
    writeFile(dir.file("other.vstpreset"),
              vstPresetOf("ABCDEF019182FAEB4272747857617840", settingsChunk("<settings lp_freq=\"0.4\"/>")));
    // Taken after the fixtures are written and before any run, so each later comparison catches
    // only files the host itself created, whether outputs or temporaries.
    const auto before = dir.entries();
    // No case may create this file, because every case here must fail before writing its output.
    const std::string out = dir.file("out.wav");
    using Args = std::vector<std::string>;
    const struct
    {
        const char* what;
        // runLv2Host appends the built bundle only when the arguments hold no "--bundle", so the
        // "folder without a bundle" case keeps its own empty folder.
        Args args; // --bundle <built bundle> follows
    } cases[] = {
        { "unknown URI", { "render", "https://brantix.example/plugins/none", "--out", out } },
        { "no URI", { "render", "--out", out } },
        { "folder without a bundle", { "info", kLv2Uri, "--bundle", emptyFolder } },
        { "unknown parameter", { "render", kLv2Uri, "--out", out, "--set", "noSuchParam=0.5" } },
        { "value above 1", { "render", kLv2Uri, "--out", out, "--set", "lp_freq=1.5" } },
        { "unknown option", { "render", kLv2Uri, "--out", out, "--volume", "11" } },
        { "no --out", { "render", kLv2Uri } },
        { "block 0", { "render", kLv2Uri, "--out", out, "--block", "0" } },
        { "output folder missing", { "render", kLv2Uri, "--out", dir.file("nowhere/out.wav") } },
        { "missing state file", { "render", kLv2Uri, "--out", out, "--state", dir.file("absent.state") } },
        { "empty state file", { "info", kLv2Uri, "--state", dir.file("empty.state") } },
        { "text file as state", { "render", kLv2Uri, "--out", out, "--state", dir.file("text.state") } },
        { "another plug-in's settings", { "save-state", kLv2Uri, "--out", out, "--state", dir.file("other.state") } },
        { "preset of another class", { "info", kLv2Uri, "--state", dir.file("other.vstpreset") } },
        { "value as text in units", { "render", kLv2Uri, "--out", out, "--set", "lp_freq=1 kHz" } },
        { "name not in the list", { "save-state", kLv2Uri, "--out", out, "--set", "lp_mode=96 dB/oct" } },
        { "index past the last parameter", { "save-state", kLv2Uri, "--out", out, "--set", "99=0.5" } },
        { "save-state without --out", { "save-state", kLv2Uri } },
        { "save-state with an unknown parameter", { "save-state", kLv2Uri, "--out", out, "--set", "nope=1" } },
        { "info with --set", { "info", kLv2Uri, "--set", "lp_freq=1" } },
        { "unknown command", { "frobnicate", kLv2Uri } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto r = runLv2Host(c.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_LT(r.exitCode, 128) << "crashed";
        // Counting newlines rejects both a silent failure and a message spread over several lines.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // rfind with position 0 is a starts-with test: it returns 0 only when the prefix sits at
        // the very start.
        EXPECT_EQ(r.err.rfind("bzf-lv2host: ", 0), 0u) << r.err;
        // Compared after every case rather than once at the end, so the trace names the run that
        // left the file.
        EXPECT_EQ(dir.entries(), before) << "an output or temporary file was left behind";
    }
}

TEST(Lv2Cli, SetTakesIndexesListNamesAndKeysInAnyCase)
{
    // Every parameter by its index (the VST2 index in the table) and, for
    // reference, by its ID: the same settings.
    std::vector<std::string> byIndex, byId;
    for (const auto& row : parameterTable())
    {
        // Because 101 is prime, index * 37 % 101 gives distinct residues from 0 to 100 for the 99
        // indexes, so no two parameters share a value; index 3 gives 111 % 101 = 10, so
        // "0.100000".
        const std::string value = std::to_string((row.index * 37 % 101) / 100.0);
        byIndex.insert(byIndex.end(), { "--set", std::to_string(row.index) + "=" + value });
        byId.insert(byId.end(), { "--set", row.id() + "=" + value });
    }
    TempDir dir;
    const std::string lv2 = dir.file("lv2.state"), reference = dir.file("reference.state");
    const std::string defaults = dir.file("defaults.state");
    // The defaults file is the baseline for the final check, which would otherwise pass even if
    // the host silently ignored every --set.
    ASSERT_EQ(runLv2Host({ "save-state", kLv2Uri, "--out", defaults }).exitCode, 0);
    const auto lv2Save = [&](const std::vector<std::string>& sets, const std::string& out) {
        return runLv2Host(join({ "save-state", kLv2Uri, "--out", out }, sets));
    };
    const auto vst2Save = [&](const std::vector<std::string>& sets, const std::string& out) {
        return runProgram(join({ BZF_VSTHOST_TOOL, "save-state", BZF_VST2_MODULE, "--out", out }, sets));
    };
    const struct
    {
        const char* what;
        std::vector<std::string> sets, referenceSets;
        // For the list-name case the reference comes from the VST2 tool, whose plug-in parses the
        // names as text; otherwise it comes from the LV2 host using IDs.
        bool referenceIsVst2; // which has the plug-in read the list names as text
    } cases[] = {
        { "every index", byIndex, byId, false },
        { "names, IDs and list names in another case",
          { "--set", "HP_RESO=0.7", "--set", "lowpass MODE=24 DB/OCT", "--set", "LINK=on" },
          { "--set", "hp_reso=0.7", "--set", "lp_mode=24 dB/oct", "--set", "link=On" },
          true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto a = lv2Save(c.sets, lv2);
        ASSERT_EQ(a.exitCode, 0) << a.err;
        const auto b = c.referenceIsVst2 ? vst2Save(c.referenceSets, reference) : lv2Save(c.referenceSets, reference);
        ASSERT_EQ(b.exitCode, 0) << b.err;
        // parameterValues keeps only the attributes named by table IDs, so differences in any
        // other root attributes do not affect this comparison.
        EXPECT_EQ(parameterValues(lv2), parameterValues(reference));
        EXPECT_NE(parameterValues(lv2), parameterValues(defaults)) << "the edits were not applied";
    }
}

// Both kinds of unparseable text must exit with 2 and a message that states what the tool accepts
// for that parameter, ending in its only newline.
TEST(Lv2Cli, TextOtherThanListNamesIsRefusedSayingWhatTheToolTakes)
{
    const struct
    {
        const char* set;
        const char* says;
    } cases[] = {
        { "lp_freq=1 kHz", "takes a number from 0 to 1 there" },
        { "lp_mode=96 dB/oct", "takes a number from 0 to 1 or a name from the parameter's list (see info) there" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.set);
        TempDir dir;
        const auto r = runLv2Host({ "save-state", kLv2Uri, "--out", dir.file("s.state"), "--set", c.set });
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The first newline being the last character means the message is exactly one line,
        // terminated.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

TEST(Lv2Cli, CommandHelpPrintsThatCommandsUsage)
{
    const struct
    {
        const char* command;
        std::vector<std::string> mentions, omits;
    } cases[] = {
        { "info", { "--state FILE", "--bundle DIR", "searching LV2_PATH" }, { "bzf-lv2host render", "--set KEY" } },
        { "render", { "--set KEY=VALUE", "list of values", "--play BPM" }, { "bzf-lv2host info" } },
        { "save-state", { "--out FILE", ".vstpreset" }, { "--play" } },
        { "editor", { "--state FILE" }, { "--set KEY", "--play" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        // runProgram is called directly, so no --bundle is appended after "--help".
        const auto r = runProgram({ BZF_LV2HOST_TOOL, c.command, kLv2Uri, "--help" });
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        // The usage must begin with the command's own line, ending in a space before its
        // arguments.
        EXPECT_EQ(r.out.rfind(std::string("usage:\n  bzf-lv2host ") + c.command + " ", 0), 0u) << r.out;
        for (const auto& m : c.mentions)
            EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
        for (const auto& m : c.omits)
            EXPECT_EQ(r.out.find(m), std::string::npos) << m << "\n" << r.out;
    }
}
