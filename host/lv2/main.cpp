// bzf-lv2host: inspect, render through and save the state of LV2 plug-ins,
// and open their X11 UIs, through lilv.

#include "../tool/ToolMain.h"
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
    using namespace bzf::lv2;
    return bzf::tool::runTool({ "bzf-lv2host",
                                kUsage,
                                { { "info", runInfo },
                                  { "render", runRender },
                                  { "save-state", runSaveState },
                                  { "editor", runEditor } },
                                true }, // an unknown command is a usage error here
                              argc, argv);
}
