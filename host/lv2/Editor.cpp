// editor: the plug-in's X11 UI from its own binary, embedded in a window of
// this host, idled briefly, measured and closed again.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <dlfcn.h>

#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>

#include "Tool.h"

// Last: Xlib defines macros (Bool, Status) that the LV2 headers use as names.
#include <X11/Xlib.h>

namespace bzf::lv2 {

namespace {

using host::HostError;

// The UI is idled 25 times with 10 ms pauses, about a quarter of a second in all plus the idle
// calls themselves.
constexpr double kEditorRate = 48000.0;
constexpr std::uint32_t kEditorBlock = 512;
constexpr int kIdleRounds = 25;
constexpr auto kIdlePause = std::chrono::milliseconds(10);

// A global, because an Xlib error handler gets no pointer of the caller's; it counts the whole run
// and is reported at the end.
int gXErrors = 0;

// Like the toolkits real hosts use, count X protocol errors instead of
// letting Xlib end the process: without a window manager some requests for
// window-manager atoms fail harmlessly.
int countXError(Display*, XErrorEvent*)
{
    ++gXErrors;
    return 0;
}

// Passed as the handle of the ui:resize feature and as the controller of the write function, so
// both callbacks record into the same object.
struct UiHost
{
    Display* display = nullptr;
    Window parent = 0;
    int requestedWidth = 0;
    int requestedHeight = 0;
    int resizeRequests = 0;
    int portWrites = 0;
};

// Records what the UI asked and resizes the parent to it; each side is held to at least 1, since X
// rejects a window size of 0.
int resizeParent(LV2UI_Feature_Handle handle, int width, int height)
{
    auto& host = *static_cast<UiHost*>(handle);
    host.requestedWidth = width;
    host.requestedHeight = height;
    ++host.resizeRequests;
    XResizeWindow(host.display, host.parent, static_cast<unsigned>(std::max(1, width)),
                  static_cast<unsigned>(std::max(1, height)));
    return 0;
}

// Only counts; the written values are dropped, so UI edits never reach the plug-in's ports.
void writePort(LV2UI_Controller controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*)
{
    ++static_cast<UiHost*>(controller)->portWrites;
}

// Drains the event queue without handling anything, so events the UI's window raises do not pile
// up.
void pumpEvents(Display* display)
{
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
    }
}

// Walks the descriptor indexes from 0 until the library returns null, matching the UI URI exactly;
// entries with no URI are skipped.
const LV2UI_Descriptor* findUiDescriptor(void* library, const UiInfo& ui)
{
    const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
    if (entry == nullptr)
        throw HostError("UI binary '" + ui.binaryPath + "' has no lv2ui_descriptor");
    for (std::uint32_t i = 0;; ++i)
    {
        const LV2UI_Descriptor* d = entry(i);
        if (d == nullptr)
            throw HostError("UI binary '" + ui.binaryPath + "' does not describe <" + ui.uri + ">");
        if (d->URI != nullptr && ui.uri == d->URI)
            return d;
    }
}

} // namespace

int runEditor(const std::vector<std::string>& args)
{
    CommonOptions o;
    // With sets disallowed, --set is reported as an unknown option.
    o.setsAllowed = false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!takeCommon(args, i, o))
            throw UsageError("unknown option '" + args[i] + "'");
    requireUri(o, "editor");

    // Before any other Xlib call: the plug-in's own threads use Xlib too,
    // from the instance that finding it creates onwards.
    XInitThreads();

    Loaded loaded = find(o);
    const auto& uis = loaded.description.uis;
    // The first UI the description marks as X11 is the one shown.
    const auto ui = std::find_if(uis.begin(), uis.end(), [](const UiInfo& u) { return u.x11; });
    if (ui == uis.end())
        throw HostError("<" + o.uri + "> has no X11 UI");
    // Must list exactly the features passed in the array further down; an unmet requirement fails
    // here, before any display is opened.
    const char* const provided[] = { LV2_URID__map, LV2_URID__unmap, LV2_UI__parent, LV2_UI__resize,
                                     LV2_UI__idleInterface, LV2_INSTANCE_ACCESS_URI, LV2_OPTIONS__options };
    for (const auto& required : ui->requiredFeatures)
        if (std::none_of(std::begin(provided), std::end(provided), [&](const char* p) { return required == p; }))
            throw HostError("the UI <" + ui->uri + "> needs <" + required + ">, which this host does not provide");
    // State files are read before the display opens, so a bad file fails without touching X.
    const auto states = readStates(o, loaded.description);

    // Installed before the first connection so that errors from any request are counted.
    XSetErrorHandler(countXError);
    UiHost host;
    // A virtual display that has just started can refuse the first
    // connections on a loaded machine for a moment; a display that is not
    // there still fails within two seconds, and no display at once.
    host.display = XOpenDisplay(nullptr);
    // Retries only when DISPLAY names a display: 20 attempts 100 ms apart give the two seconds;
    // with DISPLAY unset or empty the first failure is final.
    const char* named = std::getenv("DISPLAY");
    for (int attempt = 0; attempt < 20 && host.display == nullptr && named != nullptr && *named != '\0'; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        host.display = XOpenDisplay(nullptr);
    }
    if (host.display == nullptr)
    {
        const char* name = std::getenv("DISPLAY");
        throw HostError(std::string("cannot open the X display '") + (name != nullptr ? name : "")
                        + "' (run under xvfb-run -a)");
    }

    // The plug-in is created and restored before the UI, so the UI reaches a restored instance
    // through instance access.
    instantiate(loaded, kEditorRate, kEditorBlock);
    Instance& instance = *loaded.instance;
    restoreStates(instance, states);

    // RTLD_NOW resolves every symbol at load, so a broken binary fails here; RTLD_LOCAL keeps its
    // symbols out of later lookups.
    void* library = dlopen(ui->binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        throw HostError("cannot load UI binary '" + ui->binaryPath + "': " + dlerror());
    const LV2UI_Descriptor* descriptor = findUiDescriptor(library, *ui);

    // A 1×1 top-level window; mapping and syncing it makes sure it exists on the server before the
    // UI creates its widget inside it.
    host.parent = XCreateSimpleWindow(host.display, DefaultRootWindow(host.display), 0, 0, 1, 1, 0, 0, 0);
    XMapWindow(host.display, host.parent);
    XSync(host.display, False);

    UridMap& urids = instance.urids();
    // The option points at this local, which stays alive until the function returns, past the UI's
    // cleanup.
    float sampleRate = static_cast<float>(kEditorRate);
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_PARAMETERS__sampleRate), sizeof(float), urids.map(LV2_ATOM__Float),
          &sampleRate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2UI_Resize resize { &host, resizeParent };
    // ui:parent carries the X window ID itself, cast to a pointer.
    const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*>(host.parent) };
    const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
    // The feature only announces support; the idle function is found through the descriptor's
    // extension_data below.
    const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, instance.handle() };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options) };
    const LV2_Feature* features[] = { urids.mapFeature(), urids.unmapFeature(), &parentFeature, &resizeFeature,
                                      &idleFeature,       &instanceFeature,     &optionsFeature, nullptr };

    LV2UI_Widget widget = nullptr;
    // The plug-in URI comes from the command line and the bundle path from the UI's own
    // description.
    LV2UI_Handle handle = descriptor->instantiate(descriptor, o.uri.c_str(), ui->bundlePath.c_str(), writePort, &host,
                                                  &widget, features);
    if (handle == nullptr)
    {
        // On failure everything opened so far is closed before throwing; the instance goes with
        // loaded when the stack unwinds.
        XDestroyWindow(host.display, host.parent);
        XCloseDisplay(host.display);
        dlclose(library);
        throw HostError("the UI <" + ui->uri + "> failed to instantiate");
    }

    // The idle interface is optional; without it each round only pumps events and sleeps.
    const auto* idle = descriptor->extension_data != nullptr
        ? static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface))
        : nullptr;
    int idleCalls = 0;
    for (int round = 0; round < kIdleRounds; ++round)
    {
        // Only a 0 return, which means the UI wants to stay open, is counted; every round runs
        // either way.
        if (idle != nullptr && idle->idle(handle) == 0)
            ++idleCalls;
        pumpEvents(host.display);
        std::this_thread::sleep_for(kIdlePause);
    }

    XWindowAttributes attributes {};
    // The widget of an X11 UI is an X window ID; the measurement fails when there is no widget or
    // XGetWindowAttributes returns 0.
    const bool measured = widget != nullptr
        && XGetWindowAttributes(host.display, static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget)), &attributes);

    // Teardown runs in reverse: the UI is cleaned up while its code and parent still exist, the
    // sync lets the server finish before the library goes, and the plug-in, whose threads use
    // Xlib, is freed before the display closes.
    descriptor->cleanup(handle);
    XDestroyWindow(host.display, host.parent);
    XSync(host.display, False);
    dlclose(library);
    loaded.instance.reset();
    XCloseDisplay(host.display);

    // Checked only after the teardown, so this throw leaves nothing open.
    if (!measured)
        throw HostError("the UI <" + ui->uri + "> gave no widget window");
    std::printf("UI:                %s\n", ui->uri.c_str());
    std::printf("editor size:       %d x %d\n", attributes.width, attributes.height);
    std::printf("asked through ui:resize: %d x %d (%d requests)\n", host.requestedWidth, host.requestedHeight,
                host.resizeRequests);
    std::printf("idle calls:        %d of %d\n", idleCalls, kIdleRounds);
    // The count includes the window-manager failures mentioned at countXError.
    if (gXErrors > 0)
        std::printf("X protocol errors reported by the server and ignored: %d\n", gXErrors);
    return 0;
}

} // namespace bzf::lv2
