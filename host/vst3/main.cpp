// bzf-vst3host: inspect, render through and open VST3 modules, on the
// framework's VST3 hosting.

#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ToolMain.h"
#include "Vst3Commands.h"

namespace {

// Printed by the tool runner; the option list mirrors what the commands parse.
const char* kUsage =
    "usage:\n"
    "  bzf-vst3host info <bundle.vst3> [--state FILE ...] [--unchecked-state FILE ...]\n"
    "  bzf-vst3host render <bundle.vst3> [--in in.wav] --out out.wav [--rate HZ] [--block N]\n"
    "                      [--seconds S] [--set KEY=VALUE ...] [--state FILE] [--play BPM]\n"
    "                      [--bypass-switch FRAME ...]\n"
    "  bzf-vst3host save-state <bundle.vst3> --out FILE [--state FILE] [--set KEY=VALUE ...]\n"
    "  bzf-vst3host editor <bundle.vst3> [--state FILE] [--set KEY=VALUE ...]\n"
    "\n"
    "  --set KEY=VALUE  KEY is a parameter index, name or ID, in any case; VALUE is a number\n"
    "                   from 0 to 1 (normalised) or text the plug-in reads (\"1 kHz\", \"45 %\")\n"
    "  --state FILE     a settings document (as save-state and bzf-vsthost save-state write),\n"
    "                   a whole component state or a .vstpreset of the plug-in\n"
    "  save-state       writes a .vstpreset, as VST3 hosts keep presets, when the --out name\n"
    "                   ends in .vstpreset, and the settings document otherwise\n"
    "  --unchecked-state FILE  any file, given to the plug-in as it is (as a host restores a\n"
    "                   damaged project), for trying the plug-in's own refusal\n"
    "  --play BPM       the host plays from the song start at this tempo (default: stopped)\n"
    "  --bypass-switch FRAME  the host switches its bypass there: on at the first, off at the\n"
    "                   second, and so on (repeated, in rising frames)\n";

// The framework's message thread is this one; the plug-in's state, its
// controller and its editor are all used from it.
template <int (*command)(const std::vector<std::string>&)>
int withFramework(const std::vector<std::string>& args)
{
    // The framework is initialised only once a command is chosen, and it lives exactly as long as
    // that command runs.
    const juce::ScopedJuceInitialiser_GUI framework;
    return command(args);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace bzf::vst3;
    // Each command name maps to its own withFramework instance, which has the plain command
    // signature the table expects.
    return bzf::tool::runTool({ "bzf-vst3host",
                                kUsage,
                                { { "info", withFramework<runInfo> },
                                  { "render", withFramework<runRender> },
                                  { "save-state", withFramework<runSaveState> },
                                  { "editor", withFramework<runEditor> } } },
                              argc, argv);
}
