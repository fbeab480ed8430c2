// The Windows VST3 bundle, as copied from the build's windows/ folder, loaded
// by the Windows build of bzf-vst3host under Wine: the same identity,
// parameter table, documents and sound as the Linux VST3 build.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "bzf/host/Wav.h"

namespace {

using bzf::test::runProgram;
using bzf::test::TempDir;
using bzf::test::ToolResult;
using Args = std::vector<std::string>;

// Wine maps the Unix root to drive Z:.
std::string windowsPath(const std::string& path)
{
    std::string p = "Z:" + path;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}

ToolResult run(const Args& argv)
{
    auto r = runProgram(argv);
    r.out.erase(std::remove(r.out.begin(), r.out.end(), '\r'), r.out.end());
    return r;
}

ToolResult onWindows(const Args& args)
{
    Args argv { BZF_WINE, BZF_WINDOWS_VST3_TOOL };
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = run(argv);
    // The tool says why whenever it fails; a failure with no word at all is
    // Wine not starting it (seen once on a loaded machine): start it again.
    if (r.exitCode != 0 && r.out.empty() && r.err.empty())
    {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        r = run(argv);
    }
    return r;
}

ToolResult onLinux(const Args& args)
{
    Args argv { BZF_VST3HOST_TOOL };
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

// The info report without the lines that name the bundle and its library,
// and with only the wrapper's part of the state line: the settings document
// names the host program and user, which differ between the two.
std::string withoutHostDetails(const std::string& info)
{
    std::istringstream in(info);
    std::string kept;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("bundle:", 0) == 0 || line.rfind("module:", 0) == 0)
            continue;
        if (line.rfind("state:", 0) == 0)
            line = "state: ..." + line.substr(std::min(line.size(), line.find(", wrapper tail")));
        kept += line + "\n";
    }
    return kept;
}

// The fields of the info report's row for the parameter with this ID.
std::vector<std::string> parameterRow(const std::string& info, const std::string& id)
{
    std::istringstream in(info);
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string f; std::getline(columns, f, '\t');)
            fields.push_back(f);
        if (fields.size() >= 3 && fields[2] == id)
            return fields;
    }
    ADD_FAILURE() << "no parameter " << id << " in\n" << info;
    return {};
}

class WindowsVst3 : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("WINEPREFIX", BZF_WINEPREFIX, 1);
        setenv("WINESERVER", BZF_WINESERVER, 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    }

    void SetUp() override
    {
        const std::string library = std::string(BZF_WINDOWS_VST3_BUNDLE)
                                  + "/Contents/x86_64-win/Brantix Zephrin Filter.vst3";
        for (const std::string& path : { std::string(BZF_WINDOWS_VST3_TOOL), library,
                                         std::string(BZF_WINDOWS_VST2_TOOL), std::string(BZF_WINDOWS_VST2_MODULE) })
            ASSERT_TRUE(std::filesystem::exists(path))
                << path << " is missing: build the Windows tree first (scripts/build-windows.sh)";
    }

    const std::string linuxBundle = BZF_VST3_BUNDLE;
    const std::string windowsBundle = windowsPath(BZF_WINDOWS_VST3_BUNDLE);
};

TEST_F(WindowsVst3, ReportsTheIdentityAndParameterTableOfTheLinuxBuild)
{
    const auto windows = onWindows({ "info", windowsBundle });
    const auto linux = onLinux({ "info", linuxBundle });
    ASSERT_EQ(windows.exitCode, 0) << windows.err;
    ASSERT_EQ(linux.exitCode, 0) << linux.err;
    EXPECT_NE(windows.out.find("component class:  ABCDEF019182FAEB4272747857617839\n"), std::string::npos)
        << windows.out;
    EXPECT_NE(windows.out.find("parameters:       100\n"), std::string::npos) << windows.out;
    // Classes, categories, buses, state layout and every parameter's IDs,
    // name, default, value, steps, flags and text.
    EXPECT_NE(windows.out.find(", wrapper tail 60 bytes (JUCEPrivateData Bypass=0)\n"), std::string::npos)
        << windows.out;
    EXPECT_EQ(withoutHostDetails(windows.out), withoutHostDetails(linux.out));
}

TEST_F(WindowsVst3, DocumentSavedOnWindowsLoadsOnLinux)
{
    TempDir dir;
    const std::string document = dir.file("settings.bin");
    const Args sets { "--set", "hp_freq=0.3", "--set", "Lowpass resonance=0.65", "--set", "lfo3_speed=0.8125",
                      "--set", "seq7_lpf=0.9", "--set", "filtmode=0.1111" };
    Args save { "save-state", windowsBundle, "--out", windowsPath(document) };
    save.insert(save.end(), sets.begin(), sets.end());
    const auto saved = onWindows(save);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;

    const auto loaded = onLinux({ "info", linuxBundle, "--state", document });
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    const struct
    {
        const char* id;
        const char* value;
        const char* text; // nullptr: not checked
    } expected[] = {
        { "hp_freq", "0.300000", nullptr },
        { "lp_reso", "0.650000", "65 %" },
        { "lfo3_speed", "0.812500", nullptr },
        { "seq7_lpf", "0.900000", nullptr },
        { "filtmode", "0.111100", "Grunge Ladder" },
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.id);
        // index, VST3 ID, ID, name, units, default, value, steps, flags, text
        const auto row = parameterRow(loaded.out, e.id);
        ASSERT_EQ(row.size(), 10u);
        EXPECT_EQ(row[6], e.value);
        if (e.text != nullptr)
        {
            EXPECT_EQ(row[9], e.text);
        }
    }
}

// The two builds take sin, exp, pow and tan from different C libraries, which
// may differ in the last bit: the bound the VST2 Wine tests use (-80 dBFS).
constexpr double kRenderTolerance = 1e-4;

TEST_F(WindowsVst3, RendersAsTheLinuxBuildAndAsTheWindowsVst2Module)
{
    const Args settings { "--rate", "48000", "--block", "333", "--seconds", "2", "--play", "120",
                          "--set", "hp_freq=0.35", "--set", "hp_reso=0.6", "--set", "Highpass mode=0.444444",
                          "--set", "lp_freq=0.7", "--set", "lp_reso=0.75", "--set", "lfo1_speed=0.7",
                          "--set", "lfo1T_lpf=0.95", "--set", "lfo2_sync=0.333333", "--set", "lfo2T_hpf=0.2",
                          "--set", "Filter mode=0.111111" };
    TempDir dir;
    const auto renderWith = [&](const Args& command, const std::string& module, const std::string& out,
                                const std::string& outArg) {
        Args argv = command;
        argv.insert(argv.end(), { "render", module, "--out", outArg });
        argv.insert(argv.end(), settings.begin(), settings.end());
        const auto r = run(argv);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.exitCode == 0 ? bzf::host::readWav(out) : bzf::host::AudioData {};
    };
    const auto linux = renderWith({ BZF_VST3HOST_TOOL }, linuxBundle, dir.file("linux.wav"), dir.file("linux.wav"));
    const auto windows = renderWith({ BZF_WINE, BZF_WINDOWS_VST3_TOOL }, windowsBundle, dir.file("windows.wav"),
                                    windowsPath(dir.file("windows.wav")));
    const auto windowsVst2 = renderWith({ BZF_WINE, BZF_WINDOWS_VST2_TOOL }, windowsPath(BZF_WINDOWS_VST2_MODULE),
                                        dir.file("vst2.wav"), windowsPath(dir.file("vst2.wav")));
    ASSERT_EQ(linux.numChannels(), 2);
    ASSERT_EQ(linux.numFrames(), 96000u);
    ASSERT_EQ(windows.numChannels(), 2);
    ASSERT_EQ(windows.numFrames(), linux.numFrames());
    ASSERT_EQ(windowsVst2.numFrames(), linux.numFrames());

    double maxDifference = 0.0;
    bool sameAsVst2 = true;
    for (std::size_t c = 0; c < 2; ++c)
    {
        EXPECT_GT(bzf::test::rms(linux.channels[c]), 1e-3);
        for (std::size_t i = 0; i < linux.numFrames(); ++i)
        {
            ASSERT_TRUE(std::isfinite(windows.channels[c][i])) << "frame " << i;
            maxDifference = std::max(maxDifference,
                                     std::fabs(static_cast<double>(windows.channels[c][i]) - linux.channels[c][i]));
            sameAsVst2 = sameAsVst2 && windows.channels[c][i] == windowsVst2.channels[c][i];
        }
    }
    std::printf("largest difference between the Windows and Linux VST3 builds %.3g (tolerance %.3g)\n",
                maxDifference, kRenderTolerance);
    RecordProperty("max difference", std::to_string(maxDifference));
    EXPECT_LE(maxDifference, kRenderTolerance);
    // The same compiler and C library: the same processor, bit for bit.
    EXPECT_TRUE(sameAsVst2) << "the Windows VST3 and VST2 modules render differently";
}

TEST_F(WindowsVst3, EditorOpensInTheLfoViewForSettingsThatUseIt)
{
    // A document with an LFO at work (saved by the Linux VST2 build) selects
    // the wide view, in a Win32 window of the host on a virtual display.
    TempDir dir;
    const std::string document = dir.file("lfo.bin");
    const auto saved = run({ BZF_VSTHOST_TOOL, "save-state", BZF_VST2_MODULE, "--out", document, "--set", "lfo4T_lpr=0.52" });
    ASSERT_EQ(saved.exitCode, 0) << saved.err;

    const auto r = run({ BZF_WITH_DISPLAY, BZF_XVFB_RUN, BZF_WINE, BZF_WINDOWS_VST3_TOOL, "editor", windowsBundle,
                         "--state", windowsPath(document) });
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("editor size before open: 1028 x 572\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("editor size when open: 1028 x 572\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("editor: opened, idled"), std::string::npos) << r.out;
}

} // namespace
