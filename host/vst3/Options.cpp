// Parameter edits and state files shared by the commands.

#include <cstdio>
#include <fstream>
#include <iterator>

#include "ComponentState.h"
#include "Vst3Commands.h"
#include "Vst3Plugin.h"
#include "bzf/host/SettingsChunk.h"

namespace bzf::vst3 {

std::pair<std::string, float> parseSet(const std::string& text)
{
    const auto eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError("bad --set '" + text + "': expected KEY=VALUE");
    const double v = tool::parseReal("--set value for '" + text.substr(0, eq) + "'", text.substr(eq + 1), 0.0, 1.0);
    return { text.substr(0, eq), static_cast<float>(v) };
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
