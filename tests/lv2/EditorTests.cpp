// The LV2 UI from the bundle, in an X11 window of bzf-lv2host: it opens at
// the VST2 editor's sizes for the view the settings use. Runs under Xvfb.

#include <gtest/gtest.h>

#include "Lv2TestSupport.h"

using namespace bzf::test;

TEST(Lv2Editor, OpensAtTheSizeOfTheViewTheSettingsUse)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run -a";
    TempDir dir;
    const struct
    {
        const char* what;
        const char* set; // normalised, saved through the LV2 build
        const char* size;
    } cases[] = {
        { "fresh instance: the filter columns", nullptr, "266 x 572" },
        { "LFO modulation: the LFO columns", "lfo2T_lpf=0.8", "1028 x 572" },
        { "sequencer steps: the Frequencer columns", "seq4_hpf=0.2", "520 x 572" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args { "editor", kLv2Uri };
        if (c.set != nullptr)
        {
            const std::string state = dir.file("settings.state");
            const auto saved = runLv2Host({ "save-state", kLv2Uri, "--set", c.set, "--out", state });
            ASSERT_EQ(saved.exitCode, 0) << saved.err;
            args.insert(args.end(), { "--state", state });
        }
        const auto r = runLv2Host(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("editor size:       " + std::string(c.size) + "\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("asked through ui:resize: " + std::string(c.size)), std::string::npos) << r.out;
    }
}
