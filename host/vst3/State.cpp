// save-state: the plug-in's settings document, as the VST2 build saves it.

#include <cstdio>
#include <fstream>

#include "TempOutput.h"
#include "Vst3Commands.h"
#include "Vst3Plugin.h"

namespace bzf::vst3 {

int runSaveState(const std::vector<std::string>& args)
{
    std::string bundle, from, out;
    ParameterSets sets;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& { return tool::optionValue(args, i); };
        if (a == "--state")
            from = value();
        else if (a == "--out")
            out = value();
        else if (a == "--set")
            sets.push_back(parseSet(value()));
        else if (!a.empty() && a[0] == '-')
            throw UsageError("unknown option '" + a + "'");
        else if (bundle.empty())
            bundle = a;
        else
            throw UsageError("unexpected argument '" + a + "'");
    }
    if (bundle.empty())
        throw UsageError("save-state needs a bundle path");
    if (out.empty())
        throw UsageError("save-state needs --out FILE");

    tool::TempOutput output(out);
    auto plugin = Vst3Plugin::load(bundle);
    if (!from.empty())
        loadStateFile(*plugin, from);
    applySets(*plugin, sets);
    // The wrapper's tail (its bypass switch) stays behind: the file is what
    // the plug-in's own state is, the same in every format.
    const auto document = plugin->settingsDocument();
    if (document.empty())
        throw HostError("'" + bundle + "' gave no state");
    {
        std::ofstream file(output.path(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(document.data()), static_cast<std::streamsize>(document.size()));
        file.close();
        if (!file)
            throw HostError("cannot write state '" + out + "'");
    }
    output.commit();
    std::printf("saved the settings document of %s (%zu bytes) to %s\n", bundle.c_str(), document.size(), out.c_str());
    return 0;
}

} // namespace bzf::vst3
