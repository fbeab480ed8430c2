// A real X11 window for the built module's editor, as a host gives it: open,
// size, pixels, clicks and an idle pump.
#pragma once

#include "bzf/host/ParameterLookup.h"
#include "bzf/host/Plugin.h"

#include <gtest/gtest.h>

// After the test framework: Xlib defines macros such as None and Bool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

    // Pumps until `done` holds or `milliseconds` have passed; a loaded
    // machine can take a while to deliver a click.
    template <typename Condition>
    bool pumpUntil (Condition&& done, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (! done())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            pump (20);
        }
        return true;
    }

    // Clicks until `done` holds, at most three times: on a loaded machine the
    // virtual display now and then drops a sent click.
    template <typename Condition>
    bool clickUntil (int x, int y, Condition&& done)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            clickAt (x, y);
            if (pumpUntil (done, 4000))
                return true;
        }
        return false;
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
} // namespace
