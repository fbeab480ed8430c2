// The latency each oversampling factor adds, as the VST3 module reports it
// (IAudioProcessor::getLatencySamples) and bzf-vst3host prints it after a
// settings document is loaded, against the VST2 module's initial delay; and
// its renders at each factor, sample for sample the VST2 module's.

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "Vst3TestSupport.h"
#include "bzf/host/Wav.h"

namespace {

using namespace bzf::test;

// The number in the first match of `pattern` (one group); -1 and a failure when none.
int numberIn(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern)))
    {
        ADD_FAILURE() << "no '" << pattern << "' in:\n" << text;
        return -1;
    }
    return std::stoi(match[1]);
}

TEST(Vst3Latency, EachFactorReportsTheVst2ModulesDelayInInfoAndRender)
{
    TempDir dir;
    int previous = -1;
    for (const std::string factor : { "1", "2", "4", "8" })
    {
        SCOPED_TRACE("oversampling " + factor);
        const std::string state = dir.file("os" + factor + ".bzf");
        writeFile(state, settingsChunk("<settings lp_mode=\"0.3333\" oversampling=\"" + factor + "\"/>"));

        const auto vst2 = runTool({ "info", kVst2Module, "--state", state });
        ASSERT_EQ(vst2.exitCode, 0) << vst2.err;
        const int delay = numberIn(vst2.out, R"(initial delay:\s+(\d+))");
        if (factor == "1")
            EXPECT_EQ(delay, 0);
        else
            EXPECT_GT(delay, previous) << "each factor adds filters";
        previous = delay;

        EXPECT_EQ(vst3Info({ "--state", state }).fields["latency"], std::to_string(delay) + " samples");

        const auto render = runVst3Tool(
            { "render", kVst3Bundle, "--state", state, "--out", dir.file("out.wav"), "--seconds", "0.1" });
        ASSERT_EQ(render.exitCode, 0) << render.err;
        EXPECT_EQ(numberIn(render.out, R"(latency (\d+) samples)"), delay);

        const auto vst2Render = runTool(
            { "render", kVst2Module, "--state", state, "--out", dir.file("out2.wav"), "--seconds", "0.1" });
        ASSERT_EQ(vst2Render.exitCode, 0) << vst2Render.err;
        EXPECT_EQ(numberIn(vst2Render.out, R"(latency (\d+) samples)"), delay);
        EXPECT_EQ(bzf::host::readWav(dir.file("out.wav")).channels, bzf::host::readWav(dir.file("out2.wav")).channels)
            << "the VST3 module oversamples as the VST2 module does";
    }
}

} // namespace
