// The bzf-vsthost tool, run as a separate process.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "bzf/host/TestSignal.h"
#include "bzf/host/Wav.h"

using bzf::test::runTool;
using bzf::test::TempDir;

namespace {

// Counts newline characters only, so a message without a trailing newline counts as zero lines.
// The one-line check therefore needs stderr to be exactly one line that ends in '\n'.
std::size_t countLines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

// The mock's ID "MkG1" ends its VST3 class ID, as in a framework build.
const std::string kMockClassId = "ABCDEF019182FAEB467874734D6B4731";
// Differs from kMockClassId only in its last hex digit. A preset under it is well formed but names
// a class that is not the mock, so loading it must fail on the ID alone.
const std::string kOtherClassId = "ABCDEF019182FAEB467874734D6B4732";

} // namespace

// Every case must fail in an orderly way: a non-zero exit below 128, exactly one stderr line
// starting with the tool's prefix, and the directory listing left exactly as it was before the
// run.
TEST(Cli, BadInputGivesOneLineErrorAndLeavesNoFiles)
{
    TempDir dir;
    // Has a shared-library name but holds text, so the loader has to reject it as a module rather
    // than crash on it.
    const std::string textSo = dir.file("renamed.so");
    bzf::test::writeFile(textSo, "plain text\n");
    const std::string garbageWav = dir.file("garbage.wav");
    // Starts with the RIFF and WAVE tags but has nothing readable after them, so the reader has to
    // fail beyond its first header check.
    bzf::test::writeFile(garbageWav, "RIFF....WAVEjunk");
    const std::string emptyState = dir.file("empty.bzf");
    bzf::test::writeFile(emptyState, "");
    const std::string otherPluginState = dir.file("other.bzf");
    // A well-formed settings chunk whose attributes (volume, pan) are not the mock's
    // gain/trimL/trimR. The tool must refuse it rather than load a state that sets nothing.
    bzf::test::writeFile(otherPluginState, bzf::test::settingsChunk("<settings volume=\"0.5\" pan=\"0.5\"/>"));
    // The mock's own settings in presets: one under another plug-in's class
    // ID, one whose chunk list points past the end of the file.
    const auto mockSettings = bzf::test::settingsChunk("<settings gain=\"0.25\" trimL=\"0.5\" trimR=\"0.25\"/>");
    const std::string otherPreset = dir.file("other.vstpreset");
    bzf::test::writeFile(otherPreset, bzf::test::vstPresetOf(kOtherClassId, mockSettings));
    const std::string damagedPreset = dir.file("damaged.vstpreset");
    auto damaged = bzf::test::vstPresetOf(kMockClassId, mockSettings);
    // Keeps the mock's class ID, so the load passes the ID match and can only fail on the damaged
    // bytes.
    damaged[40] = 0xff;
    bzf::test::writeFile(damagedPreset, damaged);
    const std::string wav44k = dir.file("in44k.wav");
    // Written at 44.1 kHz so that rendering it with --rate 48000 produces a rate mismatch.
    bzf::host::writeWavFloat32(wav44k, bzf::host::makeTestSignal(44100.0, 0.1));
    // Taken after every fixture is written, so the per-case comparison flags only files the tool
    // itself created.
    const auto before = dir.entries();

    // Shared by every case; since each case must fail, this file must never appear.
    const std::string out = dir.file("out.wav");
    const std::string mock = BZF_FIXTURE_MOCK;
    using Args = std::vector<std::string>;
    // Some cases need numbers. Index 3 is out of range because the mock has three parameters
    // (0..2). 100000000000 exceeds a 32-bit int. "12x" must be rejected rather than read as 12.
    // 768000 Hz for 3600 s is 2,764,800,000 frames; even one channel at two bytes each is about
    // 5.5 GB, past the 32-bit RIFF size.
    const struct
    {
        const char* what;
        Args args;
    } cases[] = {
        { "missing module", { "render", dir.file("absent.so"), "--out", out } },
        { "text file renamed .so", { "render", textSo, "--out", out } },
        { "module without entry point", { "render", BZF_FIXTURE_NO_ENTRY, "--out", out } },
        { "module with bad magic", { "render", BZF_FIXTURE_BAD_MAGIC, "--out", out } },
        { "unknown parameter ID", { "render", mock, "--out", out, "--set", "noSuchParam=0.5" } },
        { "parameter index out of range", { "render", mock, "--out", out, "--set", "3=0.5" } },
        { "parameter text the plug-in cannot read", { "render", mock, "--out", out, "--set", "gain=loud" } },
        { "parameter value left empty", { "render", mock, "--out", out, "--set", "gain=" } },
        { "--set without =", { "render", mock, "--out", out, "--set", "gain" } },
        { "rate 0", { "render", mock, "--out", out, "--rate", "0" } },
        { "rate -5", { "render", mock, "--out", out, "--rate", "-5" } },
        { "rate abc", { "render", mock, "--out", out, "--rate", "abc" } },
        { "rate absurdly large", { "render", mock, "--out", out, "--rate", "100000000000" } },
        { "rate with a fraction", { "render", mock, "--out", out, "--rate", "44100.5" } },
        { "rate without value", { "render", mock, "--out", out, "--rate" } },
        { "block 0", { "render", mock, "--out", out, "--block", "0" } },
        { "block -1", { "render", mock, "--out", out, "--block", "-1" } },
        { "block huge", { "render", mock, "--out", out, "--block", "10000000" } },
        { "block abc", { "render", mock, "--out", out, "--block", "12x" } },
        { "seconds 0", { "render", mock, "--out", out, "--seconds", "0" } },
        { "seconds negative", { "render", mock, "--out", out, "--seconds", "-1" } },
        { "seconds nan", { "render", mock, "--out", out, "--seconds", "nan" } },
        { "longer than a WAV file holds", { "render", mock, "--out", out, "--rate", "768000", "--seconds", "3600" } },
        { "no --out", { "render", mock } },
        { "no module", { "render", "--out", out } },
        { "unknown option", { "render", mock, "--out", out, "--volume", "11" } },
        { "missing input file", { "render", mock, "--in", dir.file("absent.wav"), "--out", out } },
        { "garbage input file", { "render", mock, "--in", garbageWav, "--out", out } },
        { "input rate differs from --rate", { "render", mock, "--in", wav44k, "--rate", "48000", "--out", out } },
        { "output directory missing", { "render", mock, "--out", dir.file("nowhere/out.wav") } },
        { "info on a missing module", { "info", dir.file("absent.so") } },
        { "info on a text file", { "info", textSo } },
        { "info without a module", { "info" } },
        { "exercise on a module without entry", { "exercise", BZF_FIXTURE_NULL_ENTRY } },
        { "unknown command", { "frobnicate", mock } },
        { "play at tempo 0", { "render", mock, "--out", out, "--play", "0" } },
        { "bypass switch at a negative frame", { "render", mock, "--out", out, "--bypass-switch", "-1" } },
        { "bypass switches out of order",
          { "render", mock, "--out", out, "--bypass-switch", "100", "--bypass-switch", "100" } },
        { "info with a missing state file", { "info", mock, "--state", dir.file("absent.bin") } },
        { "info with --state but no file", { "info", mock, "--state" } },
        { "save-state without --out", { "save-state", mock } },
        { "save-state from a missing state file",
          { "save-state", mock, "--state", dir.file("absent.bin"), "--out", out } },
        { "save-state setting an unknown parameter", { "save-state", mock, "--set", "nope=0.5", "--out", out } },
        { "render with a missing state file", { "render", mock, "--state", dir.file("absent.bin"), "--out", out } },
        { "render with an empty state file", { "render", mock, "--state", emptyState, "--out", out } },
        { "render with a text file as state", { "render", mock, "--state", garbageWav, "--out", out } },
        { "render with another plug-in's state", { "render", mock, "--state", otherPluginState, "--out", out } },
        { "render with --state but no file", { "render", mock, "--out", out, "--state" } },
        { "info with another plug-in's state", { "info", mock, "--state", otherPluginState } },
        { "render with another plug-in's preset", { "render", mock, "--state", otherPreset, "--out", out } },
        { "save-state from a damaged preset", { "save-state", mock, "--state", damagedPreset, "--out", out } },
        { "signal without --out", { "signal", "--seconds", "1" } },
        { "signal of 0 seconds", { "signal", "--out", out, "--seconds", "0" } },
        { "signal at rate 0", { "signal", "--out", out, "--rate", "0" } },
        { "signal into a missing directory", { "signal", "--out", dir.file("nowhere/in.wav") } },
        { "signal with a module argument", { "signal", mock, "--out", out } },
    };
    for (const auto& c : cases)
    {
        // Labels any failure with the case's description, since one test covers every case.
        SCOPED_TRACE(c.what);
        const auto r = runTool(c.args);
        EXPECT_NE(r.exitCode, 0);
        // A code of 128 or more is read as a crash, following the shell convention of 128 plus a
        // signal number for a killed process.
        EXPECT_LT(r.exitCode, 128) << "crashed";
        EXPECT_EQ(countLines(r.err), 1u) << r.err;
        // rfind with start position 0 can only match at the very beginning, so this is a
        // starts-with test on the prefix.
        EXPECT_EQ(r.err.rfind("bzf-vsthost: ", 0), 0u) << r.err;
        // Catches partial outputs or temporary files left behind when a command fails part way.
        EXPECT_EQ(dir.entries(), before) << "an output or temporary file was left behind";
    }
}

// Parameters can be named by index, name or ID. Values are used as normalised numbers in 0..1, or
// else passed to the plug-in as text.
TEST(Cli, RenderAppliesSetByIndexNameAndIdWithNumbersOrText)
{
    TempDir dir;
    const std::string in = dir.file("in.wav");
    const auto signal = bzf::host::makeTestSignal(48000.0, 0.5);
    bzf::host::writeWavFloat32(in, signal);

    // The mock's output is input * 2*gain * 2*trim per channel.
    const struct
    {
        std::vector<std::string> sets;
        // Expected channel factors, from input × 2·gain × 2·trim with all defaults at 0.5. For
        // example, "gain=1" then "1=0.25" (index 1 is trimL) gives left 2·1·2·0.25 = 1 and right
        // 2·1·2·0.5 = 2. "gain=0.75" and "gain=1.5 times" both give 1.5, and "trimR=7 times" ends
        // at 2.0, the same as "trimR=1".
        float left, right;
    } cases[] = {
        { {}, 1.0f, 1.0f },
        { { "0=0.25" }, 0.5f, 0.5f },
        { { "Left Trim=0" }, 0.0f, 1.0f },
        { { "trimR=1" }, 1.0f, 2.0f },
        { { "gain=1", "1=0.25" }, 1.0f, 2.0f },
        // Names and IDs in any case.
        { { "LEFT TRIM=0" }, 0.0f, 1.0f },
        { { "TrimR=1" }, 1.0f, 2.0f },
        // Other than a number from 0 to 1, the plug-in reads the text
        // (effString2Parameter); a number in 0..1 stays normalised.
        { { "gain=1.5 times" }, 1.5f, 1.5f },
        { { "trimL=1.5" }, 1.5f, 1.0f },
        { { "trimR=7 times" }, 1.0f, 2.0f },
        { { "gain=0.75" }, 1.5f, 1.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.sets));
        // The same output path is overwritten on each case. The final listing check then proves
        // that nothing else accumulated.
        const std::string out = dir.file("out.wav");
        // A fixed block of 100 splits the 24000 input frames into 240 full blocks.
        std::vector<std::string> args { "render", BZF_FIXTURE_MOCK, "--in", in, "--out", out, "--block", "100" };
        for (const auto& s : c.sets)
        {
            args.push_back("--set");
            args.push_back(s);
        }
        const auto r = runTool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("real-time factor"), std::string::npos) << r.out;

        const auto rendered = bzf::host::readWav(out);
        ASSERT_EQ(rendered.numChannels(), 2);
        // The output length must equal the input length even though the mock reports a tail of 64,
        // so render adds no tail frames here.
        ASSERT_EQ(rendered.numFrames(), signal.numFrames());
        EXPECT_EQ(rendered.sampleRate, 48000.0);
        // Steps by 997, a prime, to sample spread-out positions without checking every frame.
        for (std::size_t f = 0; f < signal.numFrames(); f += 997)
        {
            EXPECT_FLOAT_EQ(rendered.channels[0][f], signal.channels[0][f] * c.left) << f;
            EXPECT_FLOAT_EQ(rendered.channels[1][f], signal.channels[1][f] * c.right) << f;
        }
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string> { "in.wav", "out.wav" }));
}

TEST(Cli, RenderLoadsTheStateBeforeTheSets)
{
    TempDir dir;
    const std::string in = dir.file("in.wav");
    const auto signal = bzf::host::makeTestSignal(48000.0, 0.2);
    bzf::host::writeWavFloat32(in, signal);
    // From this state, left is 2·0.25·2·0.5 = 0.5 and right is 2·0.25·2·0.25 = 0.25. The later
    // trimR=0.5 raises right to 2·0.25·2·0.5 = 0.5, which is only visible if the sets are applied
    // after the state.
    const auto settings = bzf::test::settingsChunk("<settings gain=\"0.25\" trimL=\"0.5\" trimR=\"0.25\"/>");
    const std::string state = dir.file("state.bzf");
    bzf::test::writeFile(state, settings);
    // As a VST3 host keeps the same settings; the class ID in lower case.
    const std::string preset = dir.file("state.vstpreset");
    std::string classId = kMockClassId;
    // The lower-case class ID checks that preset matching ignores case.
    std::transform(classId.begin(), classId.end(), classId.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    bzf::test::writeFile(preset, bzf::test::vstPresetOf(classId, settings));

    // A bare settings chunk and a VST3 preset wrapping the same chunk must give identical renders.
    for (const auto& file : { state, preset })
    {
        SCOPED_TRACE(file);
        // From the state: left 0.5, right 0.25; the --set on top doubles the right.
        const std::string out = dir.file("out.wav");
        const auto r = runTool({ "render", BZF_FIXTURE_MOCK, "--in", in, "--out", out, "--state", file, "--set",
                                 "trimR=0.5" });
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto rendered = bzf::host::readWav(out);
        ASSERT_EQ(rendered.numFrames(), signal.numFrames());
        for (std::size_t f = 0; f < signal.numFrames(); f += 331)
        {
            EXPECT_FLOAT_EQ(rendered.channels[0][f], signal.channels[0][f] * 0.5f) << f;
            EXPECT_FLOAT_EQ(rendered.channels[1][f], signal.channels[1][f] * 0.5f) << f;
        }
    }
}

TEST(Cli, CommandHelpPrintsThatCommandsUsage)
{
    const struct
    {
        const char* command;
        std::vector<std::string> mentions, omits;
    } cases[] = {
        { "info", { "--state FILE" }, { "bzf-vsthost render", "--set KEY" } },
        { "render", { "--set KEY=VALUE", "--state FILE", "--play BPM", "1 kHz" }, { "bzf-vsthost info", "writes the test signal" } },
        { "exercise", {}, { "--set", "--state" } },
        { "save-state", { "--out FILE", "--set KEY=VALUE", ".vstpreset" }, { "--play" } },
        { "signal", { "writes the test signal" }, { "--set", "bzf-vsthost render" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        for (const char* help : { "--help", "-h" })
        {
            // Passing a module alongside --help must still print usage and exit 0, even for
            // "signal", which otherwise rejects a module argument. So help is handled before
            // argument checks.
            const auto r = runTool({ c.command, BZF_FIXTURE_MOCK, help });
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.err, "");
            // The trailing space after the command name keeps one command's usage from matching a
            // longer command that shares its prefix.
            EXPECT_EQ(r.out.rfind(std::string("usage:\n  bzf-vsthost ") + c.command + " ", 0), 0u) << r.out;
            for (const auto& m : c.mentions)
                EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
            // The omitted strings belong to other commands' usage. They prove that only the
            // asked-for command's help is printed.
            for (const auto& m : c.omits)
                EXPECT_EQ(r.out.find(m), std::string::npos) << m << "\n" << r.out;
        }
    }
}

TEST(Cli, SignalWritesWhatRenderPlaysWithoutInput)
{
    TempDir dir;
    const std::string dry = dir.file("dry.wav"), wet = dir.file("wet.wav");
    // 1.25 s at 44100 Hz is 55125 frames.
    const auto s = runTool({ "signal", "--out", dry, "--rate", "44100", "--seconds", "1.25" });
    ASSERT_EQ(s.exitCode, 0) << s.err;
    // The mock at its defaults passes the input unchanged.
    const auto r = runTool({ "render", BZF_FIXTURE_MOCK, "--out", wet, "--rate", "44100", "--seconds", "1.25",
                             "--block", "300" });
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const auto a = bzf::host::readWav(dry), b = bzf::host::readWav(wet);
    EXPECT_EQ(a.sampleRate, 44100.0);
    ASSERT_EQ(a.numFrames(), 55125u);
    // Exact equality, not a tolerance: the mock at its defaults has factor 2·0.5·2·0.5 = 1.
    EXPECT_EQ(a.channels, b.channels);
}

TEST(Cli, RenderFeedsMonoInputToBothChannelsAndPadsToSeconds)
{
    TempDir dir;
    bzf::host::AudioData mono;
    mono.sampleRate = 22050.0;
    mono.channels.assign(1, std::vector<float>(1000, 0.3f));
    const std::string in = dir.file("mono.wav");
    bzf::host::writeWavFloat32(in, mono);

    const std::string out = dir.file("out.wav");
    // 0.1 s at 22050 Hz is 2205 frames, longer than the 1000-frame input, so render pads the rest
    // with silence.
    const auto r = runTool({ "render", BZF_FIXTURE_MOCK, "--in", in, "--out", out, "--seconds", "0.1" });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rendered = bzf::host::readWav(out);
    ASSERT_EQ(rendered.numChannels(), 2);
    ASSERT_EQ(rendered.numFrames(), 2205u);
    // Frame 999 is the last input frame. Both output channels carry the one mono channel at factor
    // 1.
    EXPECT_FLOAT_EQ(rendered.channels[0][999], 0.3f);
    EXPECT_FLOAT_EQ(rendered.channels[1][999], 0.3f);
    EXPECT_FLOAT_EQ(rendered.channels[1][1000], 0.0f) << "past the input is silence";
}

TEST(Cli, BuiltInSignalIsDeterministicStereoAtAboutMinus12Dbfs)
{
    TempDir dir;
    std::vector<std::vector<std::uint8_t>> files;
    for (const char* name : { "a.wav", "b.wav" })
    {
        // Two identical renders must give byte-identical files, so the built-in signal has no
        // randomness or time dependence.
        const auto r = runTool({ "render", BZF_FIXTURE_MOCK, "--out", dir.file(name), "--rate", "44100",
                                 "--seconds", "1.5", "--block", "333" });
        ASSERT_EQ(r.exitCode, 0) << r.err;
        files.push_back(bzf::test::readFile(dir.file(name)));
    }
    EXPECT_EQ(files[0], files[1]);

    const auto a = bzf::host::readWav(dir.file("a.wav"));
    ASSERT_EQ(a.numChannels(), 2);
    EXPECT_EQ(a.numFrames(), 66150u);
    EXPECT_EQ(a.sampleRate, 44100.0);
    float peak = 0.0f;
    for (const auto& ch : a.channels)
        for (float v : ch)
            peak = std::max(peak, std::fabs(v));
    // -12 dBFS is a peak of about 0.251, since 20·log10(0.251) ≈ -12.
    EXPECT_NEAR(20.0 * std::log10(peak), -12.0, 0.1);
    // An RMS floor rules out a signal that hits the peak once but is otherwise near silent.
    EXPECT_GT(bzf::test::rms(a.channels[0]), 0.03);
    // The two channels must differ, so the stereo signal is not just one channel copied.
    EXPECT_NE(a.channels[0], a.channels[1]);
}

TEST(Cli, ProgressBarOnlyWhenAskedOrLongOnATerminal)
{
    TempDir dir;
    // Twelve seconds is long enough that only the lack of a terminal on runTool's stderr keeps the
    // bar off.
    const auto quiet = runTool({ "render", BZF_FIXTURE_MOCK, "--out", dir.file("q.wav"), "--seconds", "12" });
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "") << "no terminal, no bar";

    // --progress forces the bar even for a one-second render, and the bar must reach 100%.
    const auto shown = runTool({ "render", BZF_FIXTURE_MOCK, "--out", dir.file("p.wav"), "--seconds", "1",
                                 "--progress" });
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.err.find("100%"), std::string::npos) << shown.err;
}

TEST(Cli, InfoShowsIdentityCanDoAndParametersWithIds)
{
    const auto r = runTool({ "info", BZF_FIXTURE_MOCK });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* expected : {
             "effect name:     Mock Gain\n",
             "vendor:          Fixture Works\n",
             "unique ID:       0x4D6B4731 'MkG1'\n",
             "vendor version:  0x00010203",
             "flags:           0x00000031 (editor, replacing, chunks)\n",
             "tail size:       64\n",
             "  bypass                    1 (yes)\n",
             "  2in2out                  -1 (no)\n",
             "parameters:      3\n",
         })
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    // Index, ID from the chunk, name, label, value, display.
    EXPECT_NE(r.out.find("    1  trimL                    Left Trim                        x          0.500000  "
                         "1.000 times the input level\n"),
              std::string::npos)
        << r.out;
}

TEST(Cli, ExerciseRunsCleanOnTheMock)
{
    // Both the mock and the legacy mock build must pass the exercise with no warnings.
    for (const char* module : { BZF_FIXTURE_MOCK, BZF_FIXTURE_MOCK_LEGACY })
    {
        const auto r = runTool({ "exercise", module });
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("set mono arrangement: accepted (now 1 in / 1 out)"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("program chunk: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("done, 0 warnings"), std::string::npos) << r.out;
    }
}
