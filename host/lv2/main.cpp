// bzf-lv2host: inspect, render through and save the state of LV2 plug-ins,
// and open their X11 UIs, through lilv.

#include "../tool/ToolMain.h"
#include "Tool.h"

namespace {

// Usage text passed to runTool together with the command table in main. Each command listed here
// matches one entry of that table, so adding or renaming a command means changing both places. The
// --set, --state and --bypass-switch options are repeatable, so their handlers take a list rather
// than a single value.
const char* kUsage =
    "usage:\n"
    "  bzf-lv2host info URI [--state FILE] [--unchecked-state FILE]\n"
    "  bzf-lv2host render URI [--in in.wav] --out out.wav [--rate HZ] [--block N] [--seconds S]\n"
    "                     [--set KEY=VALUE ...] [--state FILE] [--play BPM]\n"
    "                     [--bypass-switch FRAME ...]\n"
    "  bzf-lv2host save-state URI --out FILE [--state FILE] [--unchecked-state FILE]\n"
    "                         [--set KEY=VALUE ...]\n"
    "  bzf-lv2host editor URI [--state FILE]\n"
    "\n"
    "  every command also takes --bundle DIR: load that bundle only instead of\n"
    "    searching LV2_PATH\n"
    "  --set KEY=VALUE  KEY is a parameter index (as info lists it), ID or label, in any\n"
    "                   case; VALUE is a number from 0 to 1, mapped into the parameter's\n"
    "                   range from the description, or a name from its list of values\n"
    "                   (LV2 has no call that reads other text)\n"
    "  --state FILE     the plug-in's settings, as saved by save-state (or by a VST2 or\n"
    "                   VST3 host of the same plug-in, .vstpreset files included);\n"
    "                   repeated, the files load in turn\n"
    "  --unchecked-state FILE  any file, given to the plug-in as it is (as a host restores a\n"
    "                   damaged project), for trying the plug-in's own refusal\n"
    "  --play BPM       the host plays from the song start at this tempo (default: stopped)\n"
    "  --bypass-switch FRAME  the host switches its bypass there: on at the first, off at the\n"
    "                   second, and so on (repeated, in rising frames)\n";

} // namespace

int main(int argc, char** argv)
{
    using namespace bzf::lv2;
    // The four command names map to the run functions declared in Tool.h. runTool receives the
    // program name, this usage text, the table and the flag, along with argc and argv unchanged,
    // and its result becomes the process exit status.
    return bzf::tool::runTool({ "bzf-lv2host",
                                kUsage,
                                { { "info", runInfo },
                                  { "render", runRender },
                                  { "save-state", runSaveState },
                                  { "editor", runEditor } },
                                true }, // an unknown command is a usage error here
                              argc, argv);
}
