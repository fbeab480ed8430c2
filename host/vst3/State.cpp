// save-state: the plug-in's settings document, as the VST2 build saves it,
// or a .vstpreset as VST3 hosts keep presets.

#include <cstdio>
#include <fstream>

#include "TempOutput.h"
#include "Vst3Commands.h"
#include "Vst3Plugin.h"
#include "bzf/host/VstPreset.h"

namespace bzf::vst3 {

int runSaveState(const std::vector<std::string>& args)
{
    PluginOptions o;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        if (takePluginOption(args, i, o))
            continue;
        if (args[i] == "--out")
            out = tool::optionValue(args, i);
        else
            throw UsageError("unknown option '" + args[i] + "'");
    }
    requireBundle(o, "save-state");
    if (out.empty())
        throw UsageError("save-state needs --out FILE");

    tool::TempOutput output(out);
    auto plugin = Vst3Plugin::load(o.bundle);
    applyPluginOptions(*plugin, o);
    const bool preset = host::hasVstPresetExtension(out);
    std::vector<std::uint8_t> bytes;
    if (preset)
        bytes = plugin->vstPreset(); // the component state whole, as hosts store it
    else
    {
        // The wrapper's tail (its bypass switch) stays behind: the file is
        // what the plug-in's own state is, the same in every format.
        bytes = plugin->settingsDocument();
        if (bytes.empty())
            throw HostError("'" + o.bundle + "' gave no state");
    }
    {
        std::ofstream file(output.path(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file)
            throw HostError("cannot write state '" + out + "'");
    }
    output.commit();
    std::printf("saved the %s of %s (%zu bytes) to %s\n", preset ? "VST3 preset" : "settings document",
                o.bundle.c_str(), bytes.size(), out.c_str());
    return 0;
}

} // namespace bzf::vst3
