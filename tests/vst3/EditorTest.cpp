// The VST3 editor in a window of bzf-vst3host on a virtual display: the
// sizes and views of the VST2 editor for the same settings.

#include <gtest/gtest.h>

#include "Vst3TestSupport.h"

namespace {

using namespace bzf::test;

std::string lineStartingWith(const std::string& text, const std::string& start)
{
    const auto at = text.find("\n" + start);
    const auto from = text.rfind(start, 0) == 0 ? 0 : at == std::string::npos ? std::string::npos : at + 1;
    if (from == std::string::npos)
        return "";
    return text.substr(from + start.size(), text.find('\n', from) - from - start.size());
}

TEST(Vst3Editor, OpensInTheViewTheSettingsUse)
{
    // The narrow view; the six LFO columns when an LFO modulates; the two
    // Frequencer columns when a step is away from its middle.
    const struct
    {
        const char* what;
        std::vector<std::string> sets;
        const char* size;
    } cases[] = {
        { "fresh", {}, "266 x 572" },
        { "an LFO depth 0.02 away", setArgs({ { "lfo4T_lpr", "0.52" } }), "1028 x 572" },
        { "a step away", setArgs({ { "seq10_lpf", "0.3" } }), "520 x 572" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string document = dir.file("settings.bin");
        std::vector<std::string> save { "save-state", kVst2Module, "--out", document };
        save.insert(save.end(), c.sets.begin(), c.sets.end());
        ASSERT_EQ(runTool(save).exitCode, 0);

        // Display numbers from 160 up: clear of the ones other tests' virtual
        // displays take under ctest -j, so that none race for the same.
        const auto r = runProgram(
            { BZF_XVFB_RUN, "-a", "-n", "160", BZF_VST3HOST_TOOL, "editor", kVst3Bundle, "--state", document });
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(lineStartingWith(r.out, "editor size before open: "), c.size) << r.out;
        EXPECT_EQ(lineStartingWith(r.out, "editor size when open: "), c.size) << r.out;
        EXPECT_NE(r.out.find("editor: opened, idled"), std::string::npos) << r.out;
    }
}

} // namespace
