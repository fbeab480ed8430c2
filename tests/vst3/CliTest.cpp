// bzf-vst3host's refusals: one line, a non-zero exit, nothing left behind.

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "Vst3TestSupport.h"

namespace {

using namespace bzf::test;

TEST(Vst3Cli, BadInputGivesOneLineErrorAndLeavesNoFiles)
{
    TempDir dir;
    namespace fs = std::filesystem;
    const std::string empty = dir.file("Empty.vst3");
    fs::create_directories(empty);
    const std::string textBundle = dir.file("Text.vst3");
    fs::create_directories(textBundle + "/Contents/x86_64-linux");
    writeFile(textBundle + "/Contents/x86_64-linux/Text.so", "plain text\n");
    writeFile(dir.file("empty.bin"), std::string());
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
        { "parameter value above 1", { "render", bundle, "--out", out, "--set", "lp_freq=1.5" } },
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
        EXPECT_NE(r.exitCode, 0);
        EXPECT_LT(r.exitCode, 128) << "crashed";
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("bzf-vst3host: ", 0), 0u) << r.err;
        EXPECT_EQ(dir.entries(), before) << "an output or temporary file was left behind";
    }
}

TEST(Vst3Cli, EditorWithoutADisplayIsRefused)
{
    const auto r = runProgram({ "/usr/bin/env", "-u", "DISPLAY", BZF_VST3HOST_TOOL, "editor", kVst3Bundle });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "bzf-vst3host: the editor needs an X display and DISPLAY is not set (try xvfb-run -a)\n");
}

} // namespace
