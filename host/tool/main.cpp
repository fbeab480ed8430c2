// bzf-vsthost: inspect, render through and exercise VST2 modules.

#include "Commands.h"
#include "ToolMain.h"

namespace {

// Laid out for commandUsage: synopses indented two spaces with deeper continuation lines, a blank
// line, then notes whose first word picks the commands they concern. "signal" names a command, so
// that note shows only under signal --help.
const char* kUsage =
    "usage:\n"
    "  bzf-vsthost info <module> [--state FILE]\n"
    "  bzf-vsthost render <module> [--in in.wav] --out out.wav [--rate HZ] [--block N]\n"
    "                     [--seconds S] [--state FILE] [--set KEY=VALUE ...] [--play BPM]\n"
    "                     [--bypass-switch FRAME ...]\n"
    "                     [--progress|--no-progress]\n"
    "  bzf-vsthost exercise <module>\n"
    "  bzf-vsthost save-state <module> --out FILE [--state FILE] [--set KEY=VALUE ...]\n"
    "  bzf-vsthost signal --out out.wav [--rate HZ] [--seconds S]\n"
    "\n"
    "  --set KEY=VALUE  KEY is a parameter index, name or ID, in any case; VALUE is a number\n"
    "                   from 0 to 1 (normalised) or text the plug-in reads (\"1 kHz\", \"45 %\")\n"
    "  --state FILE     a state saved by save-state, or a .vstpreset of the plug-in, loaded\n"
    "                   before the --set edits\n"
    "  --play BPM       the host plays from the song start at this tempo (default: stopped)\n"
    "  --bypass-switch FRAME  the host switches its bypass there: on at the first, off at the\n"
    "                   second, and so on (repeated, in rising frames)\n"
    "  signal           writes the test signal that render plays when it has no --in\n";

} // namespace

// The table order is the order in which the unknown-command message lists the commands.
// unknownCommandIsUsageError keeps its default false, so an unknown command is thrown as a
// HostError rather than a UsageError.
int main(int argc, char** argv)
{
    using namespace bzf::tool;
    return runTool({ "bzf-vsthost",
                     kUsage,
                     { { "info", runInfo },
                       { "render", runRender },
                       { "exercise", runExercise },
                       { "save-state", runSaveState },
                       { "signal", runSignal } } },
                   argc, argv);
}
