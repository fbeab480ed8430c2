// bzf-lv2host's failures: one line on stderr, a non-zero exit, no file left.

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "Lv2TestSupport.h"

using namespace bzf::test;

TEST(Lv2Cli, ErrorsGiveOneLineAndLeaveNoFiles)
{
    TempDir dir;
    const std::string emptyFolder = dir.file("empty");
    std::filesystem::create_directory(emptyFolder);
    const auto before = dir.entries();
    const std::string out = dir.file("out.wav");
    using Args = std::vector<std::string>;
    const struct
    {
        const char* what;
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
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("bzf-lv2host: ", 0), 0u) << r.err;
        EXPECT_EQ(dir.entries(), before) << "an output or temporary file was left behind";
    }
}
