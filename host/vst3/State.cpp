// save-state: the plug-in's settings document, as the VST2 build saves it.

#include <cstdio>
#include <fstream>

#include "TempOutput.h"
#include "Vst3Commands.h"
#include "Vst3Plugin.h"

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
    // The wrapper's tail (its bypass switch) stays behind: the file is what
    // the plug-in's own state is, the same in every format.
    const auto document = plugin->settingsDocument();
    if (document.empty())
        throw HostError("'" + o.bundle + "' gave no state");
    {
        std::ofstream file(output.path(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(document.data()), static_cast<std::streamsize>(document.size()));
        file.close();
        if (!file)
            throw HostError("cannot write state '" + out + "'");
    }
    output.commit();
    std::printf("saved the settings document of %s (%zu bytes) to %s\n", o.bundle.c_str(), document.size(),
                out.c_str());
    return 0;
}

} // namespace bzf::vst3
