// bzf-vsthost: inspect, render through and exercise VST2 modules.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "Commands.h"
#include "bzf/host/Module.h"

#ifdef _WIN32
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace {

const char* kUsage =
    "usage:\n"
    "  bzf-vsthost info <module> [--state FILE]\n"
    "  bzf-vsthost render <module> [--in in.wav] --out out.wav [--rate HZ] [--block N]\n"
    "                     [--seconds S] [--state FILE] [--set KEY=VALUE ...] [--play BPM]\n"
    "                     [--progress|--no-progress]\n"
    "  bzf-vsthost exercise <module>\n"
    "  bzf-vsthost save-state <module> --out FILE [--state FILE] [--set KEY=VALUE ...]\n"
    "  bzf-vsthost signal --out out.wav [--rate HZ] [--seconds S]\n"
    "\n"
    "  --set KEY=VALUE  KEY is a parameter index, name or ID; VALUE is normalised 0..1\n"
    "  --state FILE     a state saved by save-state, loaded before the --set edits\n"
    "  --play BPM       the host plays from the song start at this tempo (default: stopped)\n"
    "  signal           writes the test signal that render plays when it has no --in\n";

#ifdef _WIN32
// The host library takes UTF-8 paths; argv would be in the ANSI code page.
std::vector<std::string> utf8Arguments()
{
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide != nullptr && i < count; ++i)
    {
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
        args.push_back(arg);
    }
    LocalFree(wide);
    return args;
}
#endif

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
    std::vector<std::string> all = utf8Arguments();
    std::vector<std::string> args(all.size() > 2 ? all.begin() + 2 : all.end(), all.end());
#else
    std::vector<std::string> args(argv + 2, argv + argc);
#endif
    try
    {
        if (command == "info")
            return bzf::tool::runInfo(args);
        if (command == "render")
            return bzf::tool::runRender(args);
        if (command == "exercise")
            return bzf::tool::runExercise(args);
        if (command == "save-state")
            return bzf::tool::runSaveState(args);
        if (command == "signal")
            return bzf::tool::runSignal(args);
        throw bzf::host::HostError("unknown command '" + command
                                   + "' (try: info, render, exercise, save-state, signal, --help)");
    }
    catch (const bzf::tool::UsageError& e)
    {
        std::fprintf(stderr, "bzf-vsthost: %s\n", e.what());
        return 2;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "bzf-vsthost: %s\n", e.what());
        return 1;
    }
}
