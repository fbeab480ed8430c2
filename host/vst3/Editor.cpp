// editor: the plug-in's editor in a window of the host's, idled, measured, closed.

#include <cstdio>
#include <cstdlib>

#include "Vst3Commands.h"
#include "Vst3Plugin.h"
#include "XDisplay.h"

namespace bzf::vst3 {

namespace {

// The least time the editor stays open; the session ends at the first 50 ms tick past it.
constexpr int kIdleMilliseconds = 600;
// A loaded machine can take longer to map the window: wait for it, within a bound.
constexpr int kOnScreenBoundMilliseconds = 15000;

// The close button does nothing, so the window closes only when the session's timer deletes it.
class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow() : juce::DocumentWindow("bzf-vst3host", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar(true);
    }
    void closeButtonPressed() override {}
};

// Runs the message loop until the idle time is over, then closes the window.
class Session : public juce::Timer
{
public:
    Session(std::unique_ptr<HostWindow> window, juce::AudioProcessorEditor& editor)
        : window_(std::move(window)), editor_(editor)
    {
    }

    // runDispatchLoop blocks until timerCallback stops it, so run returns only after the window is
    // gone.
    void run()
    {
        startTimer(50);
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

    bool wasOnScreen() const { return onScreen_; }
    juce::Rectangle<int> openBounds() const { return openBounds_; }

private:
    void timerCallback() override
    {
        // Latched: once the window has been seen showing, it counts as on screen even if it later
        // is not.
        onScreen_ = onScreen_ || (window_->isOnDesktop() && window_->isShowing());
        const auto elapsed = juce::Time::getMillisecondCounter() - start_;
        // Waits at least the idle time and, while the window has not shown, up to the bound. Shown
        // at 2000 ms, the session ends at the first tick after 2000; never shown, it ends near
        // 15000 ms with wasOnScreen false.
        if (elapsed < static_cast<juce::uint32>(kIdleMilliseconds)
            || (!onScreen_ && elapsed < static_cast<juce::uint32>(kOnScreenBoundMilliseconds)))
            return;
        stopTimer();
        // Read before the reset, which deletes the editor that editor_ refers to; editor_ must not
        // be used afterwards.
        openBounds_ = editor_.getLocalBounds();
        window_.reset(); // deletes the editor, which detaches the plug-in's view
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    std::unique_ptr<HostWindow> window_;
    juce::AudioProcessorEditor& editor_;
    // Set when the session is built, just after the window is made visible; the unsigned
    // subtraction above stays right across a wrap of the millisecond counter.
    const juce::uint32 start_ = juce::Time::getMillisecondCounter();
    bool onScreen_ = false;
    juce::Rectangle<int> openBounds_;
};

} // namespace

// Takes the bundle and the --state and --set options, checks for a display, then loads and
// configures the plug-in. It shows the plug-in's editor in a host window until the session ends,
// and prints the editor's size before and while open.
int runEditor(const std::vector<std::string>& args)
{
    PluginOptions o;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!takePluginOption(args, i, o))
            throw UsageError("unknown option '" + args[i] + "'");
    requireBundle(o, "editor");
#if !defined(_WIN32)
    // Checked before the plug-in loads, so a missing X display fails early.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        throw HostError("the editor needs an X display and DISPLAY is not set (try xvfb-run -a)");
#endif
    prepareXlib();

    auto plugin = Vst3Plugin::load(o.bundle);
    applyPluginOptions(*plugin, o);
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        throw HostError("the editor needs a display and none is connected");

    auto& p = plugin->instance();
    if (!p.hasEditor())
        throw HostError("'" + o.bundle + "' has no editor");
    auto* editor = p.createEditorIfNeeded();
    if (editor == nullptr)
        throw HostError("'" + o.bundle + "' did not create its editor");
    // Taken before the editor joins the window, to compare with its size while open.
    const auto before = editor->getLocalBounds();

    auto window = std::make_unique<HostWindow>();
    // The window takes ownership of the editor and sizes itself to it.
    window->setContentOwned(editor, true);
    window->setVisible(true);
    // The session now owns the window and deletes it, and with it the editor, in timerCallback.
    Session session(std::move(window), *editor);
    session.run();

    if (!session.wasOnScreen())
        throw HostError("the editor's window did not come on screen");
    std::printf("editor size before open: %d x %d\n", before.getWidth(), before.getHeight());
    std::printf("editor size when open: %d x %d\n", session.openBounds().getWidth(), session.openBounds().getHeight());
#if defined(_WIN32)
    std::printf("editor: opened, idled %d ms and closed in a window of the host\n", kIdleMilliseconds);
#else
    std::printf("editor: opened, idled %d ms and closed in a window of the host (%ld X protocol errors ignored)\n",
                kIdleMilliseconds, ignoredXErrors());
#endif
    return 0;
}

} // namespace bzf::vst3
