// The built module's editor in a real X11 window, as a host shows it: its
// size in each view, what it draws, host automation, and opening and closing
// it while audio runs on another thread.

#include "EditorWindowFixture.h"

#include <atomic>

namespace
{
TEST_F (EditorWindowTest, EachViewOpensAtItsSizeAndShowsTheEditor)
{
    struct Case
    {
        const char* parameter;
        float value;
        int width;
    };
    const Case cases[] { { nullptr, 0.0f, 266 }, { "lfo2T_lpf", 0.8f, 1028 }, { "seq4_hpf", 0.2f, 520 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        if (c.parameter != nullptr)
            plugin->setParameter (index (c.parameter), c.value);

        const auto [width, height] = openEditor();
        EXPECT_EQ (width, c.width);
        EXPECT_EQ (height, 572);

        const auto pixel = grabPainted (width, height);
        EXPECT_EQ (pixel (2, 2), 0x000000u);                 // header bar
        EXPECT_EQ (pixel (width - 3, 20), 0x000000u);
        EXPECT_EQ (pixel (2, 300), 0x404040u);               // background
        EXPECT_EQ (pixel (12, 97), 0x303030u);               // highpass column
        EXPECT_TRUE (greyAround (pixel (68, 133), 0x8e, 0x0c)) << std::hex << pixel (68, 133); // knob cap
        if (width == 1028)
            EXPECT_EQ (pixel (10 + 254 + 3, 37 + 300), 0x303030u); // first LFO column
        else
            EXPECT_EQ (pixel (width - 3, 37 + 300), 0x404040u);

        closeEditor();
        if (c.parameter != nullptr)
            plugin->setParameter (index (c.parameter), 0.5f);
    }
}

TEST_F (EditorWindowTest, AViewToggleClickResizesTheWindowThroughTheHost)
{
    const auto [width, height] = openEditor();
    ASSERT_EQ (width, 266);
    grabPainted (width, height);

    // "Show LFOs"; a loaded machine may take a while to deliver the click.
    EXPECT_TRUE (clickUntil (17, 529, [&] { return plugin->host().requestedWindowSize().first == 1028; }));
    const auto rect = plugin->editorRect();
    ASSERT_TRUE (rect.has_value());
    EXPECT_EQ (rect->right - rect->left, 1028);
    EXPECT_EQ (rect->bottom - rect->top, 572);
    EXPECT_EQ (plugin->host().requestedWindowSize(), std::make_pair (1028, 572));
    closeEditor();
}

TEST_F (EditorWindowTest, HostAutomationMovesTheKnobWithoutWritingBack)
{
    const auto [width, height] = openEditor();
    auto before = grabPainted (width, height);
    // The highpass frequency pointer starts down to the left; straight up is cap.
    EXPECT_FALSE (greyAround (before (68, 113), 0xf0, 0x10));

    plugin->host().clearEdits();
    plugin->setParameter (index ("hp_freq"), 0.5f);
    // The knob repaints on the editor's timer; wait for it with a bound.
    pumpUntil ([&] { return greyAround (grab (width, height) (68, 113), 0xf0, 0x10); }, 4000);

    const auto after = grab (width, height);
    EXPECT_TRUE (greyAround (after (68, 113), 0xf0, 0x10)) << std::hex << after (68, 113);
    EXPECT_TRUE (plugin->host().edits().empty());
    EXPECT_FLOAT_EQ (plugin->parameter (index ("hp_freq")), 0.5f);
    closeEditor();
}

TEST_F (EditorWindowTest, OpeningAndClosingFiftyTimesWhileAudioRuns)
{
    plugin->setSampleRate (48000.0);
    plugin->setBlockSize (256);
    plugin->mainsOn();
    plugin->startProcess();

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
    std::atomic<long> nonFinite { 0 };
    std::thread audio ([&]
    {
        std::vector<float> inL (256), inR (256), outL (256), outR (256);
        float* ins[] { inL.data(), inR.data() };
        float* outs[] { outL.data(), outR.data() };
        long n = 0;
        while (running.load())
        {
            for (int i = 0; i < 256; ++i)
                inL[(size_t) i] = inR[(size_t) i] = 0.3f * std::sin (0.01f * (float) (n * 256 + i));
            plugin->processReplacing (ins, outs, 256);
            for (float v : outL)
                nonFinite += std::isfinite (v) ? 0 : 1;
            ++n;
            blocks = n;
        }
    });

    // Automation from the host while the editor comes and goes.
    const int hp = index ("hp_freq");
    for (int i = 0; i < 50; ++i)
    {
        openEditor (10);
        plugin->setParameter (hp, (float) (i % 10) / 10.0f);
        pump (20);
        closeEditor();
    }

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_FALSE (plugin->isEditorOpen());
}
} // namespace
