// The built module's editor in a real X11 window, as a host shows it: its
// size in each view, what it draws, host automation, and opening and closing
// it while audio runs on another thread.

#include "bzf/host/ParameterLookup.h"
#include "bzf/host/Plugin.h"

#include <gtest/gtest.h>

// After the test framework: Xlib defines macros such as None and Bool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using bzf::host::Plugin;

// Without a window manager some of the plug-in's requests draw protocol
// errors; hosts built on toolkits report them and go on, and so do we.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

class EditorWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        XSetErrorHandler (ignoreXError);
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "no X display (run under xvfb-run -a)";

        plugin = Plugin::load (BZF_MODULE_PATH, 48000.0, 256);
        plugin->open();
        ids = bzf::host::parameterIds (*plugin);
    }

    void TearDown() override
    {
        if (plugin != nullptr && plugin->isEditorOpen())
            plugin->closeEditor();
        plugin.reset();
        if (window != 0)
            XDestroyWindow (display, window);
        if (display != nullptr)
            XCloseDisplay (display);
    }

    int index (const std::string& id)
    {
        const auto found = bzf::host::findParameter (*plugin, id, ids);
        EXPECT_TRUE (found.has_value()) << id;
        return found.value_or (0);
    }

    // Opens the editor in a new top-level window of the reported size.
    std::pair<int, int> openEditor (int settleMilliseconds = 300)
    {
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 300, 300, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);

        EXPECT_TRUE (plugin->openEditor (reinterpret_cast<void*> (static_cast<std::uintptr_t> (window))));
        const auto rect = plugin->editorRect();
        EXPECT_TRUE (rect.has_value());
        if (! rect)
            return { 0, 0 };

        const int width = rect->right - rect->left, height = rect->bottom - rect->top;
        XResizeWindow (display, window, (unsigned) width, (unsigned) height);
        XSync (display, False);
        pump (settleMilliseconds);
        return { width, height };
    }

    void closeEditor()
    {
        plugin->closeEditor();
        XDestroyWindow (display, window);
        XSync (display, False);
        window = 0;
    }

    // Gives the plug-in's event loop and the X server time, as a host's idle does.
    void pump (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            plugin->editorIdle();
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    // The window's pixels as 0xRRGGBB.
    std::function<std::uint32_t (int, int)> grab (int width, int height)
    {
        XImage* image = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
        EXPECT_NE (image, nullptr);
        if (image == nullptr)
            return [] (int, int) { return 0xdeadbeefu; };

        std::vector<std::uint32_t> pixels ((size_t) (width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[(size_t) (y * width + x)] = (std::uint32_t) XGetPixel (image, x, y) & 0xffffffu;
        XDestroyImage (image);
        return [pixels, width] (int x, int y) { return pixels[(size_t) (y * width + x)]; };
    }

    // Waits until the editor has painted its header bar.
    std::function<std::uint32_t (int, int)> grabPainted (int width, int height)
    {
        auto pixels = grab (width, height);
        for (int tries = 0; tries < 40 && ! (pixels (2, 2) == 0 && pixels (2, 300) == 0x404040); ++tries)
        {
            pump (50);
            pixels = grab (width, height);
        }
        return pixels;
    }

    // A left click at a point of the editor, delivered to the plug-in's own window.
    void clickAt (int x, int y)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree (display, window, &root, &parent, &children, &count);
        ASSERT_GE (count, 1u);
        const Window target = children[count - 1];
        XFree (children);

        for (int type : { ButtonPress, ButtonRelease })
        {
            XEvent event {};
            event.xbutton.type = type;
            event.xbutton.display = display;
            event.xbutton.window = target;
            event.xbutton.root = root;
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            event.xbutton.time = CurrentTime;
            XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
            XFlush (display);
            pump (60);
        }
    }

    static bool greyAround (std::uint32_t rgb, int level, int tolerance)
    {
        for (int shift : { 0, 8, 16 })
            if (std::abs ((int) ((rgb >> shift) & 0xff) - level) > tolerance)
                return false;
        return true;
    }

    Display* display = nullptr;
    Window window = 0;
    std::unique_ptr<Plugin> plugin;
    std::vector<std::string> ids;
};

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
        EXPECT_EQ (height, 546);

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

    clickAt (17, 529); // "Show LFOs"
    pump (100);
    const auto rect = plugin->editorRect();
    ASSERT_TRUE (rect.has_value());
    EXPECT_EQ (rect->right - rect->left, 1028);
    EXPECT_EQ (rect->bottom - rect->top, 546);
    EXPECT_EQ (plugin->host().requestedWindowSize(), std::make_pair (1028, 546));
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
    pump (200);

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
