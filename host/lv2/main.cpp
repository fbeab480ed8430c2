// bzf-lv2host: inspect, render through and save the state of LV2 plug-ins,
// and open their X11 UIs, through lilv.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "Tool.h"

namespace {

const char* kUsage =
    "usage:\n"
    "  bzf-lv2host info URI [--state FILE]\n"
    "  bzf-lv2host render URI [--in in.wav] --out out.wav [--rate HZ] [--block N] [--seconds S]\n"
    "                     [--set KEY=VALUE ...] [--state FILE] [--play BPM]\n"
    "  bzf-lv2host save-state URI --out FILE [--state FILE] [--set KEY=VALUE ...]\n"
    "  bzf-lv2host editor URI [--state FILE]\n"
    "\n"
    "  every command also takes --bundle DIR: load that bundle only instead of\n"
    "  searching LV2_PATH\n"
    "  --set KEY=VALUE  KEY is a parameter ID or label; VALUE is normalised 0..1\n"
    "                   and mapped into the parameter's range from the description\n"
    "  --state FILE     the plug-in's settings, as saved by save-state (or by a VST2\n"
    "                   host of the same plug-in); repeated, the files load in turn\n"
    "  --play BPM       the host plays from the song start at this tempo (default: stopped)\n";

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
    const std::vector<std::string> args(argv + 2, argv + argc);
    try
    {
        if (command == "info")
            return bzf::lv2::runInfo(args);
        if (command == "render")
            return bzf::lv2::runRender(args);
        if (command == "save-state")
            return bzf::lv2::runSaveState(args);
        if (command == "editor")
            return bzf::lv2::runEditor(args);
        throw bzf::lv2::UsageError("unknown command '" + command + "' (try: info, render, save-state, editor, --help)");
    }
    catch (const bzf::lv2::UsageError& e)
    {
        std::fprintf(stderr, "bzf-lv2host: %s\n", e.what());
        return 2;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "bzf-lv2host: %s\n", e.what());
        return 1;
    }
}
