// Parameter edits and state files shared by the commands.

#include <cstdio>
#include <fstream>
#include <iterator>

#include "ComponentState.h"
#include "Vst3Commands.h"
#include "Vst3Plugin.h"
#include "bzf/host/SettingsChunk.h"

namespace bzf::vst3 {

bool takePluginOption(const std::vector<std::string>& args, std::size_t& i, PluginOptions& o)
{
    const std::string& a = args[i];
    if (a == "--state")
        o.state = tool::optionValue(args, i);
    else if (a == "--set")
        o.sets.push_back(tool::parseSet(tool::optionValue(args, i)));
    else if (!a.empty() && a[0] == '-')
        return false;
    else if (o.bundle.empty())
        o.bundle = a;
    else
        throw UsageError("unexpected argument '" + a + "'");
    return true;
}

void requireBundle(const PluginOptions& o, const char* command)
{
    if (o.bundle.empty())
        throw UsageError(std::string(command) + " needs a bundle path");
}

void applyPluginOptions(Vst3Plugin& plugin, const PluginOptions& o)
{
    if (!o.state.empty())
        loadStateFile(plugin, o.state);
    applySets(plugin, o.sets);
}

void applySets(Vst3Plugin& plugin, const ParameterSets& sets)
{
    if (sets.empty())
        return;
    const auto ids = plugin.parameterIds();
    std::vector<std::pair<int, float>> resolved;
    for (const auto& [key, value] : sets)
    {
        const auto index = plugin.findParameter(key, ids);
        if (!index)
            throw UsageError("unknown parameter '" + key + "' (not an index below "
                             + std::to_string(plugin.numParams()) + ", a parameter name or a parameter ID)");
        resolved.emplace_back(*index, value);
    }
    for (const auto& [index, value] : resolved)
        plugin.setParameter(index, value);
    plugin.flushEdits();
}

void loadStateFile(Vst3Plugin& plugin, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw HostError("cannot read state '" + path + "'");
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        throw HostError("state '" + path + "' is empty");
    // Anything else is given to the plug-in all the same, as a host would
    // give a damaged project's state: it is the plug-in's to refuse.
    const auto ids = plugin.parameterIds();
    if (!ids.empty() && !host::isSettingsDocumentFor(splitComponentState(bytes).document, ids))
        std::fprintf(stderr, "bzf-vst3host: warning: state '%s' is not a settings document of '%s'\n", path.c_str(),
                     plugin.bundlePath().c_str());
    // Given unchanged, as a host gives a saved state: the wrapper passes a
    // plain document on to the plug-in byte for byte.
    plugin.setComponentState(bytes);
}

} // namespace bzf::vst3
