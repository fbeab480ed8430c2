// The built module's editor in a real X11 window: the Ladder switch clicked
// in every view, and the zoom: window sizes, the picture and the saved pick.

#include "EditorWindowFixture.h"

#include "bzf/host/SettingsChunk.h"

namespace
{
struct View
{
    const char* parameter; // set away from its default to open the view
    float value;
    int width;
};
const View views[] { { nullptr, 0.0f, 266 }, { "seq4_hpf", 0.2f, 520 }, { "lfo2T_lpf", 0.8f, 1028 } };

class EditorZoomWindowTest : public EditorWindowTest
{
protected:
    // Loads a settings document with the given attributes, as a host restores a project.
    void load (const std::string& attributes)
    {
        const std::string text = "<settings " + attributes + "/>";
        std::vector<std::uint8_t> data { 'V', 'C', '2', '!' };
        for (int i = 0; i < 4; ++i)
            data.push_back ((std::uint8_t) (text.size() >> (8 * i)));
        data.insert (data.end(), text.begin(), text.end());
        data.push_back (0);
        plugin->setChunk (data, false);
    }

    // Both view parameters: absent attributes would keep what the last load set.
    static std::string viewAttribute (const View& view)
    {
        std::string text;
        for (const char* id : { "seq4_hpf", "lfo2T_lpf" })
        {
            const bool chosen = view.parameter != nullptr && std::string (id) == view.parameter;
            text += std::string (id) + "=\"" + (chosen ? std::to_string (view.value) : "0.5") + "\" ";
        }
        return text;
    }
};

TEST_F (EditorZoomWindowTest, ALadderClickSwitchesTheFilterTypeInEveryView)
{
    const int type = index ("filtmode");
    const auto shows = [&] (const char* text) { return plugin->parameterDisplay (type) == text; };
    for (const auto& view : views)
    {
        SCOPED_TRACE (view.width);
        load (viewAttribute (view));
        plugin->setParameter (type, 0.0f);
        ASSERT_TRUE (shows ("Butterworth"));
        const auto [width, height] = openEditor();
        ASSERT_EQ (width, view.width);
        grabPainted (width, height);

        // The narrow view has it between the resonance knobs, the others in the bottom row.
        const auto centre = view.width == 266 ? std::pair { 119, 286 } : std::pair { 271, 529 };
        plugin->host().clearEdits();
        EXPECT_TRUE (clickUntil (centre.first, centre.second, [&] { return shows ("Grunge Ladder"); }))
            << plugin->parameterDisplay (type);
        const std::vector<bzf::host::ParameterEdit> expected {
            { bzf::host::ParameterEdit::Kind::beginEdit, type, 0.0f },
            { bzf::host::ParameterEdit::Kind::automate, type, 0.1f },  // rounds to entry 1, "Grunge Ladder"
            { bzf::host::ParameterEdit::Kind::endEdit, type, 0.0f },
        };
        // The click that switched it (a click the display dropped left none).
        const auto edits = plugin->host().edits();
        ASSERT_GE (edits.size(), expected.size());
        EXPECT_EQ (std::vector<bzf::host::ParameterEdit> (edits.end() - 3, edits.end()), expected);
        closeEditor();
    }
}

TEST_F (EditorZoomWindowTest, EachZoomGivesTheLayoutTimesTheFactorInEveryView)
{
    for (const int percent : { 100, 125, 150, 175, 200 })
        for (const auto& view : views)
        {
            SCOPED_TRACE (testing::Message() << percent << " % at " << view.width);
            load (viewAttribute (view) + " editorZoom=\"" + std::to_string (percent) + "\"");
            const auto [width, height] = openEditor (100);
            // Whole products exactly; where the product ends in a half pixel
            // (125 % and 175 % of 266) the framework's VST2 wrapper
            // adds up to two more pixels to the rounded-up size.
            for (const auto [shown, layout] : { std::pair { width, view.width }, { height, 572 } })
            {
                const double exact = layout * percent / 100.0;
                if (exact == std::floor (exact))
                    EXPECT_EQ (shown, (int) exact);
                else
                    EXPECT_TRUE (shown >= (int) std::ceil (exact) && shown <= (int) std::ceil (exact) + 2)
                        << shown << " for " << exact;
            }

            XWindowAttributes attributes {};
            XGetWindowAttributes (display, window, &attributes);
            EXPECT_EQ (std::make_pair (attributes.width, attributes.height), std::make_pair (width, height));
            closeEditor();
        }
}

TEST_F (EditorZoomWindowTest, AViewSwitchAtAZoomResizesTheHostWindowByTheFactor)
{
    load ("editorZoom=\"150\"");
    const auto [width, height] = openEditor();
    ASSERT_EQ (width, 399);
    grabPainted (width, height);

    // "Show LFOs", scaled.
    clickUntil (17 * 3 / 2, 529 * 3 / 2,
                [&] { return plugin->host().requestedWindowSize() == std::make_pair (1542, 858); });
    EXPECT_EQ (plugin->host().requestedWindowSize(), std::make_pair (1542, 858));
    closeEditor();
}

// The picture at 200 % is the 100 % picture scaled: every 2 x 2 block of the
// zoomed window, averaged, is close to its pixel at 100 %. Text and curves are
// drawn afresh at the larger size, so a few edge pixels differ more.
TEST_F (EditorZoomWindowTest, ThePictureAt200IsThePictureAt100Scaled)
{
    for (const auto& view : views)
    {
        SCOPED_TRACE (view.width);
        load (viewAttribute (view));
        const auto [w1, h1] = openEditor();
        const auto small = grabPainted (w1, h1);
        closeEditor();

        load (viewAttribute (view) + " editorZoom=\"200\"");
        const auto [w2, h2] = openEditor();
        ASSERT_EQ (std::make_pair (w2, h2), std::make_pair (2 * w1, 2 * h1));
        const auto large = grabPainted (w2, h2);
        closeEditor();

        double totalDifference = 0.0;
        int far = 0;
        for (int y = 0; y < h1; ++y)
            for (int x = 0; x < w1; ++x)
                for (const int shift : { 0, 8, 16 })
                {
                    int sum = 0;
                    for (const auto [dx, dy] : { std::pair { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } })
                        sum += (int) ((large (2 * x + dx, 2 * y + dy) >> shift) & 0xff);
                    const int difference = std::abs (sum / 4 - (int) ((small (x, y) >> shift) & 0xff));
                    totalDifference += difference;
                    far += difference > 48 ? 1 : 0;
                }

        const double samples = 3.0 * w1 * h1;
        EXPECT_LT (totalDifference / samples, 2.0) << "mean difference per channel";
        EXPECT_LT (far / samples, 0.01) << "share of channels more than 48 apart";
    }
}

TEST_F (EditorZoomWindowTest, TheZoomIsKeptInTheSavedDocumentAndOpensWithIt)
{
    load ("hp_freq=\"0.4\" editorZoom=\"175\"");
    const auto saved = plugin->chunk (false);
    const auto xml = bzf::host::xmlFromChunk (saved).value_or ("");
    EXPECT_NE (xml.find (" editorZoom=\"175\""), std::string::npos) << xml;

    // Another instance, as a host reopening the project.
    plugin.reset();
    plugin = Plugin::load (BZF_MODULE_PATH, 48000.0, 256);
    plugin->open();
    plugin->setChunk (saved, false);
    const auto [width, height] = openEditor();
    EXPECT_NEAR (width, 466, 2);
    EXPECT_NEAR (height, 1001, 2);
    closeEditor();
}
} // namespace
