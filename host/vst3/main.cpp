// bzf-vst3host: inspect, render through and open VST3 modules, on the
// framework's VST3 hosting.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Vst3Commands.h"

#ifdef _WIN32
 #define WIN32_LEAN_AND_MEAN
 #define NOMINMAX
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace {

const char* kUsage =
    "usage:\n"
    "  bzf-vst3host info <bundle.vst3> [--state FILE ...]\n"
    "  bzf-vst3host render <bundle.vst3> [--in in.wav] --out out.wav [--rate HZ] [--block N]\n"
    "                      [--seconds S] [--set KEY=VALUE ...] [--state FILE] [--play BPM]\n"
    "  bzf-vst3host save-state <bundle.vst3> --out FILE [--state FILE] [--set KEY=VALUE ...]\n"
    "  bzf-vst3host editor <bundle.vst3> [--state FILE] [--set KEY=VALUE ...]\n"
    "\n"
    "  --set KEY=VALUE  KEY is a parameter index, name or ID; VALUE is normalised 0..1\n"
    "  --state FILE     a settings document (as save-state and bzf-vsthost save-state write)\n"
    "  --play BPM       the host plays from the song start at this tempo (default: stopped)\n";

#ifdef _WIN32
// The commands take UTF-8 paths; argv would be in the ANSI code page.
std::vector<std::string> utf8Arguments()
{
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide != nullptr && i < count; ++i)
        args.push_back(juce::String(wide[i]).toStdString());
    LocalFree(wide);
    return args;
}
#endif

int run(const std::string& command, const std::vector<std::string>& args)
{
    // The framework's message thread is this one; the plug-in's state, its
    // controller and its editor are all used from it.
    const juce::ScopedJuceInitialiser_GUI framework;
    if (command == "info")
        return bzf::vst3::runInfo(args);
    if (command == "render")
        return bzf::vst3::runRender(args);
    if (command == "save-state")
        return bzf::vst3::runSaveState(args);
    if (command == "editor")
        return bzf::vst3::runEditor(args);
    throw bzf::host::HostError("unknown command '" + command + "' (try: info, render, save-state, editor, --help)");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0
        || std::strcmp(argv[1], "help") == 0)
    {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }

    const std::string command = argv[1];
#ifdef _WIN32
    const std::vector<std::string> all = utf8Arguments();
    const std::vector<std::string> args(all.size() > 2 ? all.begin() + 2 : all.end(), all.end());
#else
    const std::vector<std::string> args(argv + 2, argv + argc);
#endif
    try
    {
        return run(command, args);
    }
    catch (const bzf::vst3::UsageError& e)
    {
        std::fprintf(stderr, "bzf-vst3host: %s\n", e.what());
        return 2;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "bzf-vst3host: %s\n", e.what());
        return 1;
    }
}
