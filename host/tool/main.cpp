// bzf-vsthost: inspect, render through and exercise VST2 modules.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "Commands.h"
#include "bzf/host/Module.h"

namespace {

const char* kUsage =
    "usage:\n"
    "  bzf-vsthost info <module>\n"
    "  bzf-vsthost render <module> [--in in.wav] --out out.wav [--rate HZ] [--block N]\n"
    "                     [--seconds S] [--set KEY=VALUE ...] [--progress|--no-progress]\n"
    "  bzf-vsthost exercise <module>\n"
    "\n"
    "  --set KEY=VALUE  KEY is a parameter index, name or ID; VALUE is normalised 0..1\n";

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
    std::vector<std::string> args(argv + 2, argv + argc);
    try
    {
        if (command == "info")
            return bzf::tool::runInfo(args);
        if (command == "render")
            return bzf::tool::runRender(args);
        if (command == "exercise")
            return bzf::tool::runExercise(args);
        throw bzf::host::HostError("unknown command '" + command + "' (try: info, render, exercise, --help)");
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
