// The Windows DLL, loaded by the Windows build of the host tool under Wine,
// must answer, save, load and sound as the Linux module of the same sources.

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
using bzf::test::runTool;
using bzf::test::TempDir;
using bzf::test::ToolResult;

// Wine maps the Unix root to drive Z:.
std::string windowsPath(const std::string& path)
{
    std::string p = "Z:" + path;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}

std::string withoutCarriageReturns(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

ToolResult runWindowsTool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv { BZF_WINE, BZF_WINDOWS_TOOL };
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = runProgram(argv);
    // The tool says why whenever it fails; a failure with no word at all is
    // Wine not starting it (seen once on a loaded machine): start it again.
    if (r.exitCode != 0 && r.out.empty() && r.err.empty())
    {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        r = runProgram(argv);
    }
    r.out = withoutCarriageReturns(r.out);
    return r;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// The info report without its first line, which names the module file.
std::string withoutModuleLine(const std::string& info)
{
    const auto newline = info.find('\n');
    EXPECT_EQ(info.rfind("module:", 0), 0u) << info;
    return newline == std::string::npos ? "" : info.substr(newline + 1);
}

// The line of the info report that lists the parameter with this ID.
std::string parameterLine(const std::string& info, const std::string& id)
{
    for (const auto& line : lines(info))
    {
        std::istringstream words(line);
        std::string index, word;
        if (words >> index >> word && word == id && std::all_of(index.begin(), index.end(), ::isdigit))
            return line;
    }
    ADD_FAILURE() << "no parameter " << id << " in\n" << info;
    return "";
}

// The normalised value in a parameter line: the one word with six decimals.
double valueInLine(const std::string& line)
{
    std::istringstream words(line);
    for (std::string word; words >> word;)
    {
        const auto dot = word.find('.');
        if (dot != std::string::npos && word.size() - dot == 7)
            return std::stod(word);
    }
    ADD_FAILURE() << "no value in '" << line << "'";
    return -1.0;
}

std::string lineStartingWith(const std::string& text, const std::string& start)
{
    for (const auto& line : lines(text))
    {
        const auto first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, start.size(), start) == 0)
            return line.substr(first);
    }
    return "";
}

class WindowsModule : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A private prefix (created by the wine_prefix test), no debug chatter,
        // and no dialogs offering to download Mono or Gecko.
        setenv("WINEPREFIX", BZF_WINEPREFIX, 1);
        setenv("WINESERVER", BZF_WINESERVER, 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    }

    void SetUp() override
    {
        for (const char* path : { BZF_WINDOWS_MODULE, BZF_WINDOWS_TOOL })
            ASSERT_TRUE(std::filesystem::exists(path))
                << path << " is missing: build the Windows tree first (scripts/build-windows.sh)";
    }

    const std::string linuxModule = BZF_MODULE_PATH;
    const std::string windowsModule = windowsPath(BZF_WINDOWS_MODULE);
};

TEST_F(WindowsModule, AnswersIdentityFlagsCanDoAndParametersAsOnLinux)
{
    const auto onLinux = runTool({ "info", linuxModule });
    const auto onWindows = runWindowsTool({ "info", windowsModule });
    ASSERT_EQ(onLinux.exitCode, 0) << onLinux.err;
    ASSERT_EQ(onWindows.exitCode, 0) << onWindows.err;

    // A Windows host finds the module through this export.
    EXPECT_EQ(lineStartingWith(onWindows.out, "entry point:"), "entry point:     VSTPluginMain");
    EXPECT_EQ(lineStartingWith(onLinux.out, "parameters:"), "parameters:      99");
    // Identity, version, category, flags, channels, canDo answers, and every
    // parameter's ID, name, label, value and text.
    EXPECT_EQ(withoutModuleLine(onWindows.out), withoutModuleLine(onLinux.out));
}

TEST_F(WindowsModule, SettingsSavedByEitherBuildLoadInTheOtherWithEqualValues)
{
    // Keys by ID and by name; a continuous value, a choice, an LFO and a step.
    const struct
    {
        const char* key;
        const char* id;
        double value;
    } sets[] = {
        { "hp_freq", "hp_freq", 0.3 },
        { "Lowpass resonance", "lp_reso", 0.65 },
        { "lfo3_speed", "lfo3_speed", 0.8125 },
        { "seq7_lpf", "seq7_lpf", 0.9 },
        { "Filter mode", "filtmode", 1.0 },
    };
    std::vector<std::string> setArgs;
    for (const auto& s : sets)
    {
        setArgs.push_back("--set");
        setArgs.push_back(std::string(s.key) + "=" + std::to_string(s.value));
    }
    const auto defaults = runTool({ "info", linuxModule }).out;

    for (const bool savedOnWindows : { false, true })
    {
        SCOPED_TRACE(savedOnWindows ? "saved by the Windows build" : "saved by the Linux build");
        TempDir dir;
        const std::string document = dir.file("state.bin");
        std::vector<std::string> save { "save-state", savedOnWindows ? windowsModule : linuxModule, "--out",
                                        savedOnWindows ? windowsPath(document) : document };
        save.insert(save.end(), setArgs.begin(), setArgs.end());
        const auto saved = savedOnWindows ? runWindowsTool(save) : runTool(save);
        ASSERT_EQ(saved.exitCode, 0) << saved.err;

        const auto onLinux = runTool({ "info", linuxModule, "--state", document });
        const auto onWindows = runWindowsTool({ "info", windowsModule, "--state", windowsPath(document) });
        ASSERT_EQ(onLinux.exitCode, 0) << onLinux.err;
        ASSERT_EQ(onWindows.exitCode, 0) << onWindows.err;

        EXPECT_EQ(withoutModuleLine(onWindows.out), withoutModuleLine(onLinux.out));
        for (const auto& s : sets)
        {
            SCOPED_TRACE(s.id);
            const std::string line = parameterLine(onLinux.out, s.id);
            EXPECT_NE(line, parameterLine(defaults, s.id)) << "the document did not change it";
            EXPECT_NEAR(valueInLine(line), s.value, 1e-4);
        }
    }
}

// Both builds compile the same sources with the same compiler and flags, but
// take sin, exp, pow and tan from different C libraries (glibc's libm and
// mingw-w64's msvcrt/mingwex), which may differ in the last bit. A last-bit
// difference in a filter coefficient moves the output by about 1e-7 of full
// scale; resonance and feedback can raise that by some orders of magnitude,
// never to an audible level. The bound is -80 dBFS.
constexpr double kRenderTolerance = 1e-4;

TEST_F(WindowsModule, RendersTheSameAudioAsTheLinuxBuild)
{
    // Resonant 48 and 24 dB/oct filters moved by a free saw LFO, a tempo-locked
    // LFO and a sequencer step, with the host playing.
    const std::vector<std::string> common {
        "--rate", "48000", "--block", "512", "--seconds", "3", "--play", "120",
        "--set", "hp_freq=0.35", "--set", "hp_reso=0.6", "--set", "Highpass mode=0.444444",
        "--set", "lp_freq=0.7", "--set", "lp_reso=0.75", "--set", "Lowpass mode=0.333333",
        "--set", "lfo1_speed=0.7", "--set", "lfo1_shape=0.068966", "--set", "lfo1T_lpf=0.95",
        "--set", "lfo2_sync=0.333333", "--set", "lfo2_mode=0.625", "--set", "lfo2T_hpf=0.2",
        "--set", "seq3_hpf=0.9"
    };
    const struct
    {
        const char* what;
        std::vector<std::string> sets;
    } cases[] = {
        { "Butterworth", { "--set", "filtmode=0" } },
        { "Grunge Ladder", { "--set", "filtmode=1" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string linuxOut = dir.file("linux.wav");
        const std::string windowsOut = dir.file("windows.wav");
        std::vector<std::string> onLinux { "render", linuxModule, "--out", linuxOut };
        std::vector<std::string> onWindows { "render", windowsModule, "--out", windowsPath(windowsOut) };
        for (auto* args : { &onLinux, &onWindows })
        {
            args->insert(args->end(), common.begin(), common.end());
            args->insert(args->end(), c.sets.begin(), c.sets.end());
        }
        const auto linuxRun = runTool(onLinux);
        const auto windowsRun = runWindowsTool(onWindows);
        ASSERT_EQ(linuxRun.exitCode, 0) << linuxRun.err;
        ASSERT_EQ(windowsRun.exitCode, 0) << windowsRun.err;

        const auto a = bzf::host::readWav(linuxOut);
        const auto b = bzf::host::readWav(windowsOut);
        ASSERT_EQ(a.numChannels(), 2);
        ASSERT_EQ(b.numChannels(), a.numChannels());
        ASSERT_EQ(b.numFrames(), a.numFrames());
        ASSERT_EQ(a.numFrames(), 3u * 48000u);

        double maxDifference = 0.0;
        for (int ch = 0; ch < a.numChannels(); ++ch)
        {
            const auto& x = a.channels[static_cast<std::size_t>(ch)];
            const auto& y = b.channels[static_cast<std::size_t>(ch)];
            // Something must come through, or equal silence would pass.
            EXPECT_GT(bzf::test::rms(x), 1e-3);
            for (std::size_t i = 0; i < x.size(); ++i)
            {
                ASSERT_TRUE(std::isfinite(y[i])) << "frame " << i;
                maxDifference = std::max(maxDifference, std::fabs(static_cast<double>(x[i]) - y[i]));
            }
        }
        std::printf("%s: largest difference between the builds %.3g (tolerance %.3g)\n", c.what, maxDifference,
                    kRenderTolerance);
        RecordProperty(std::string(c.what) + " max difference", std::to_string(maxDifference));
        EXPECT_LE(maxDifference, kRenderTolerance);
    }
}

TEST_F(WindowsModule, EditorOpensAndClosesInAWindow)
{
    const auto onWindows
        = runProgram({ BZF_WITH_DISPLAY, BZF_XVFB_RUN, BZF_WINE, BZF_WINDOWS_TOOL, "exercise", windowsModule });
    const std::string out = withoutCarriageReturns(onWindows.out);
    ASSERT_EQ(onWindows.exitCode, 0) << out << onWindows.err;
    EXPECT_NE(out.find("editor: opened, idled and closed in a Win32 window"), std::string::npos) << out;
    EXPECT_NE(out.find("done, 0 warnings"), std::string::npos) << out;

    // The editor asks for the size it has on Linux, before and while open.
    const auto onLinux = runTool({ "exercise", linuxModule });
    ASSERT_EQ(onLinux.exitCode, 0) << onLinux.err;
    const std::string size = lineStartingWith(onLinux.out, "editor rect before open:");
    ASSERT_FALSE(size.empty()) << onLinux.out;
    EXPECT_EQ(lineStartingWith(out, "editor rect before open:"), size);
    EXPECT_EQ(lineStartingWith(out, "editor rect when open:").substr(22), size.substr(24));
}

} // namespace
