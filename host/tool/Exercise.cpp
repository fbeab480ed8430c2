// Calls every opcode the host wraps so a sanitizer build of a plug-in sees
// each code path at least once.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Commands.h"
#include "bzf/host/ParameterLookup.h"
#include "bzf/host/Plugin.h"

#ifdef _WIN32
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
#elif defined(BZF_HOST_HAVE_X11)
 #include <X11/Xlib.h>
#endif

namespace bzf::tool {

namespace {

// Every standard canDo string, and some a plug-in must refuse.
const char* const kProbedCanDoStrings[] = {
    "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents", "receiveVstMidiEvent",
    "receiveVstTimeInfo", "offline", "midiProgramNames", "bypass", "1in1out", "1in2out", "2in1out", "2in2out",
    "2in4out", "4in2out", "4in4out", "4in8out", "8in4out", "8in8out", "plugAsChannelInsert", "plugAsSend",
    "mixDryWet", "noRealTime", "multipass", "metapass", "conformsToWindowRules", "sizeWindow", "",
    "a string no plug-in knows about", "MPE",
};

// Collects the run's findings: warnings are counted for the closing summary, while notes are only
// printed.
struct Report
{
    int warnings = 0;
    void note(const char* what) { std::printf("  %s\n", what); }
    void warn(const std::string& what)
    {
        ++warnings;
        std::printf("  warning: %s\n", what.c_str());
    }
};

// Processes `blocks` blocks of a decaying tone with the plug-in's current
// channel counts and checks the output is finite.
void processBlocks(host::Plugin& p, int blockSize, int blocks, Report& r, const char* label)
{
    // Channel counts are read at each call, since speaker arrangement changes can alter them
    // between calls.
    const int numIn = p.numInputs();
    const int numOut = p.numOutputs();
    // Each buffer set gets at least one channel, so the pointer arrays are never empty for a
    // plug-in with no inputs or no outputs.
    std::vector<std::vector<float>> in(static_cast<std::size_t>(std::max(numIn, 1)),
                                       std::vector<float>(static_cast<std::size_t>(blockSize)));
    std::vector<std::vector<float>> out(static_cast<std::size_t>(std::max(numOut, 1)),
                                        std::vector<float>(static_cast<std::size_t>(blockSize)));
    std::vector<float*> inPtrs, outPtrs;
    for (auto& b : in)
        inPtrs.push_back(b.data());
    for (auto& b : out)
        outPtrs.push_back(b.data());

    std::size_t bad = 0;
    // Odd sizes, a single frame and the full block.
    const int sizes[] = { blockSize, 1, std::max(1, blockSize / 3), blockSize };
    // Block lengths cycle through sizes. With blockSize 256 they are 256, 1, 85 and 256; the max
    // keeps a length of 1 for block sizes under 3.
    for (int b = 0; b < blocks; ++b)
    {
        const int n = sizes[b % 4];
        for (std::size_t c = 0; c < in.size(); ++c)
            for (int f = 0; f < n; ++f)
                in[c][static_cast<std::size_t>(f)] = 0.3f * std::sin(0.05f * static_cast<float>(f + b * 7 + c));
        p.processReplacing(inPtrs.data(), outPtrs.data(), n);
        // Only the plug-in's real outputs are checked, not the padding channel given to a plug-in
        // without outputs.
        for (int c = 0; c < numOut; ++c)
            for (int f = 0; f < n; ++f)
                bad += std::isfinite(out[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)]) ? 0 : 1;
    }
    std::printf("  processed %d blocks %s (%d in / %d out)\n", blocks, label, numIn, numOut);
    if (bad > 0)
        r.warn(std::to_string(bad) + " non-finite output samples " + label);
}

// Reads the current arrangement, then tries mono and then stereo on both sides. Each change is
// made between mainsOff and mainsOn, and blocks are processed only when the plug-in accepted it.
// The original arrangement is put back only if it was reported.
void exerciseSpeakers(host::Plugin& p, Report& r, int blockSize)
{
    VstSpeakerArrangement in {}, out {};
    const bool had = p.speakerArrangement(in, out);
    // The newline is printed here only when nothing was reported; otherwise the next printf
    // finishes the line.
    std::printf("  speaker arrangement: %s", had ? "" : "not reported\n");
    if (had)
        std::printf("in type %d / %d ch, out type %d / %d ch\n", in.type, in.numChannels, out.type, out.numChannels);

    for (int channels : { 1, 2 })
    {
        p.mainsOff();
        const bool ok = p.setSpeakerArrangement(host::makeSpeakerArrangement(channels),
                                                host::makeSpeakerArrangement(channels));
        VstSpeakerArrangement gotIn {}, gotOut {};
        p.speakerArrangement(gotIn, gotOut);
        std::printf("  set %s arrangement: %s (now %d in / %d out)\n", channels == 1 ? "mono" : "stereo",
                    ok ? "accepted" : "refused", p.numInputs(), p.numOutputs());
        p.mainsOn();
        if (ok)
            processBlocks(p, blockSize, 8, r, channels == 1 ? "mono" : "stereo");
    }
    if (had)
    {
        p.mainsOff();
        p.setSpeakerArrangement(in, out);
        p.mainsOn();
    }
}

#ifdef _WIN32
// Drains the thread's queue without waiting, so it can be called between plug-in calls.
void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The editor goes into a top-level window of this process, as in a Windows
// host; it must put its own child window there and take it away on close.
void exerciseEditorWindow(host::Plugin& p, const ERect& rect, Report& r)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"bzf-vsthost editor host";
    // The result isn't checked here; if registration fails, CreateWindowExW fails below and that
    // is reported.
    RegisterClassExW(&windowClass);

    // The client area comes from the editor rect, at least 1 x 1, and AdjustWindowRect grows it to
    // the outer window size.
    RECT frame { 0, 0, std::max(1, rect.right - rect.left), std::max(1, rect.bottom - rect.top) };
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"bzf-vsthost", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr)
    {
        r.warn("editor: cannot create a window (error " + std::to_string(GetLastError()) + ")");
        return;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    pumpMessages();

    p.openEditor(window);
    // The rect once open can differ from the one asked for before, so the window is resized to fit
    // it.
    if (const auto opened = p.editorRect())
    {
        std::printf("  editor rect when open: %d x %d\n", opened->right - opened->left, opened->bottom - opened->top);
        RECT resized { 0, 0, std::max(1, opened->right - opened->left), std::max(1, opened->bottom - opened->top) };
        AdjustWindowRect(&resized, WS_OVERLAPPEDWINDOW, FALSE);
        SetWindowPos(window, nullptr, 0, 0, resized.right - resized.left, resized.bottom - resized.top,
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    // Tested while the editor is open; the same test after closeEditor shows whether the editor
    // removed its window.
    const bool childWhileOpen = GetWindow(window, GW_CHILD) != nullptr;
    // 20 idle rounds 10 ms apart, about 200 ms, give the editor's timers and queued messages a
    // chance to run.
    for (int i = 0; i < 20; ++i)
    {
        p.editorIdle();
        pumpMessages();
        Sleep(10);
    }
    p.closeEditor();
    pumpMessages();
    const bool childAfterClose = GetWindow(window, GW_CHILD) != nullptr;
    DestroyWindow(window);
    pumpMessages();
    UnregisterClassW(windowClass.lpszClassName, instance);

    if (!childWhileOpen)
        r.warn("editor: no child window in the host window while open");
    if (childAfterClose)
        r.warn("editor: its window stayed in the host window after close");
    r.note("editor: opened, idled and closed in a Win32 window");
}
#elif defined(BZF_HOST_HAVE_X11)
// Counts errors over the whole process, since the handler stays installed after this window is
// gone.
int xProtocolErrors = 0;

// Like the toolkits real hosts are built on, report X protocol errors instead
// of letting Xlib end the process. Without a window manager, plug-ins that ask
// for window-manager atoms get such errors for requests that are harmless.
int countXError(Display*, XErrorEvent*)
{
    ++xProtocolErrors;
    return 0;
}

void exerciseEditorWindow(host::Plugin& p, const ERect& rect, Report& r)
{
    // Kept for the rest of the process: the plug-in's own display connection
    // outlives this window.
    XSetErrorHandler(countXError);
    // A null name uses $DISPLAY, which the caller has found set and non-empty.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        r.note("editor: $DISPLAY set but cannot be opened; not opening the editor");
        return;
    }
    const int width = std::max(1, rect.right - rect.left);
    const int height = std::max(1, rect.bottom - rect.top);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                              static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display, window);
    // Syncs so the window exists on the server before its ID goes to the plug-in, which may use
    // its own connection.
    XSync(display, False);

    // The X window ID is passed as a pointer-sized integer in the parent argument.
    p.openEditor(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)));
    if (const auto opened = p.editorRect())
    {
        std::printf("  editor rect when open: %d x %d\n", opened->right - opened->left, opened->bottom - opened->top);
        XResizeWindow(display, window, static_cast<unsigned>(std::max(1, opened->right - opened->left)),
                      static_cast<unsigned>(std::max(1, opened->bottom - opened->top)));
    }
    for (int i = 0; i < 20; ++i)
    {
        p.editorIdle();
        // Events are read and dropped so the queue doesn't grow while the editor idles.
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    p.closeEditor();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    r.note("editor: opened, idled and closed in an X11 window");
    if (xProtocolErrors > 0)
        std::printf("  X protocol errors reported by the server and ignored: %d\n", xProtocolErrors);
}
#endif

} // namespace

// Loads the module, then in order queries identity and canDo strings, walks parameters, programs
// and both chunk kinds, and probes pin properties. Next it processes audio with the initial
// layout, bypassed, under speaker changes and at 96 kHz, opens the editor if the plug-in has one,
// and closes. It returns 0 however many warnings there were; failures arrive as exceptions.
int runExercise(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        throw UsageError("exercise takes exactly one argument: the module path");

    Report r;
    constexpr int kBlock = 256;
    // The rate and block size given at load are sent again after open, because open comes first
    // for the plug-in.
    auto plugin = host::Plugin::load(args[0], 44100.0, kBlock);
    host::Plugin& p = *plugin;
    std::printf("exercising %s\n", args[0].c_str());

    p.open();
    p.setSampleRate(44100.0);
    p.setBlockSize(kBlock);
    std::printf("  identity: '%s' / '%s' / '%s' vendor version %lld, VST %lld, category %lld, tail %lld\n",
                p.effectName().c_str(), p.vendorString().c_str(), p.productString().c_str(),
                static_cast<long long>(p.vendorVersion()), static_cast<long long>(p.vstVersion()),
                static_cast<long long>(p.plugCategory()), static_cast<long long>(p.tailSize()));

    int yes = 0;
    for (const char* what : kProbedCanDoStrings)
        yes += p.canDo(what) > 0 ? 1 : 0;
    std::printf("  canDo: %d of %zu answered yes\n", yes, std::size(kProbedCanDoStrings));

    // Parameters: every text query, then a set/get round trip on each.
    const int n = p.numParams();
    int mismatches = 0;
    for (int i = 0; i < n; ++i)
    {
        const float before = p.parameter(i);
        p.parameterName(i);
        p.parameterLabel(i);
        p.parameterDisplay(i);
        for (float v : { 0.0f, 1.0f, 0.5f })
        {
            p.setParameter(i, v);
            p.parameterDisplay(i);
        }
        p.setParameter(i, before);
        // A tolerance of 1e-3 allows for plug-ins that quantise values on set.
        if (std::fabs(p.parameter(i) - before) > 1e-3f)
            ++mismatches;
    }
    std::printf("  parameters: %d queried and set\n", n);
    if (mismatches > 0)
        r.warn(std::to_string(mismatches) + " parameters did not return to their value after set");
    // Out-of-range indexes must be filtered by the host, not the plug-in.
    p.parameter(n);
    p.setParameter(-1, 0.5f);

    const auto ids = host::parameterIds(p);
    std::printf("  parameter IDs from the state chunk: %s\n", ids.empty() ? "none" : std::to_string(ids.size()).c_str());

    // Programs.
    const int current = p.program();
    for (int i = 0; i < p.numPrograms(); ++i)
        p.programNameIndexed(i);
    // The current program and its name are set back to themselves, so the setters run without
    // changing anything.
    const std::string name = p.programName();
    p.setProgram(current);
    p.setProgramName(name);
    std::printf("  programs: %d, current %d '%s'\n", p.numPrograms(), current, name.c_str());

    // State, both flavours: set back what was read and read it again.
    for (bool program : { false, true })
    {
        // false asks for the bank chunk, true for the program chunk. An empty chunk is not set
        // back.
        const auto chunk = p.chunk(program);
        if (chunk.empty())
        {
            std::printf("  %s chunk: empty\n", program ? "program" : "bank");
            continue;
        }
        p.setChunk(chunk, program);
        const auto again = p.chunk(program);
        std::printf("  %s chunk: %zu bytes, round trip %s\n", program ? "program" : "bank", chunk.size(),
                    again == chunk ? "identical" : "differs");
    }

    for (int i = 0; i < p.numInputs(); ++i)
        p.inputProperties(i);
    for (int i = 0; i < p.numOutputs(); ++i)
        p.outputProperties(i);
    // Indexes past the end and below zero, probed like the parameter calls above.
    p.inputProperties(p.numInputs() + 4);
    p.outputProperties(-1);

    p.setProcessPrecision(kVstProcessPrecision32);
    p.setBypass(false);

    // A playing transport at 128 bpm, so plug-ins that ask for time info while processing see it
    // move.
    host::Transport t;
    t.playing = true;
    t.tempo = 128.0;
    p.host().setTransport(t);

    p.mainsOn();
    p.startProcess();
    processBlocks(p, kBlock, 16, r, "with the initial layout");

    p.setBypass(true);
    processBlocks(p, kBlock, 4, r, "bypassed");
    p.setBypass(false);

    exerciseSpeakers(p, r, kBlock);

    // Rate and block size changes while suspended, then more audio.
    p.mainsOff();
    p.setSampleRate(96000.0);
    p.setBlockSize(kBlock / 2);
    p.mainsOn();
    processBlocks(p, kBlock / 2, 8, r, "at 96 kHz");
    p.mainsOff();

    // The editor is only touched when the plug-in sets the has-editor flag.
    if (p.effect()->flags & effFlagsHasEditor)
    {
        // Many editors only know their size once open, so a missing rect
        // still gets a window of a default size.
        const auto rect = p.editorRect();
        // ERect's fields run top, left, bottom, right, so the default is 640 wide and 480 high.
        ERect size = rect.value_or(ERect { 0, 0, 480, 640 });
        if (rect)
            std::printf("  editor rect before open: %d x %d\n", rect->right - rect->left, rect->bottom - rect->top);
        else
            r.note("editor rect before open: none");
#ifdef _WIN32
        exerciseEditorWindow(p, size, r);
#elif defined(BZF_HOST_HAVE_X11)
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && display[0] != '\0')
            exerciseEditorWindow(p, size, r);
        else
            r.note("editor: no $DISPLAY, not opening it");
#else
        (void) size;
        r.note("editor: built without X11, not opening it");
#endif
    }
    else
    {
        r.note("editor: none");
    }

    p.close();
    // Read after close, so it covers opcodes asked for during the whole run.
    const auto unhandled = p.host().unhandledOpcodes();
    std::string list;
    for (int op : unhandled)
        list += " " + std::to_string(op);
    std::printf("  host opcodes asked for but not handled:%s\n", list.empty() ? " none" : list.c_str());
    std::printf("done, %d warning%s\n", r.warnings, r.warnings == 1 ? "" : "s");
    return 0;
}

} // namespace bzf::tool
