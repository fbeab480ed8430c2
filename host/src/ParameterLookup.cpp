/*
 * Resolves a user's parameter key to a plug-in index. It tries a decimal index first, then the
 * plug-in's own parameter names, then IDs read from its settings chunk. parameterIds supplies
 * those IDs, taking them from the program chunk before the bank chunk.
 */
#include "bzf/host/ParameterLookup.h"

#include <cctype>

#include "bzf/host/SameName.h"
#include "bzf/host/SettingsChunk.h"

namespace bzf::host {

std::vector<std::string> parameterIds(Plugin& plugin)
{
    // Program chunk first: it is the smaller one where the two differ.
    for (bool program : { true, false })
    {
        auto ids = parameterIdsFromChunk(plugin.chunk(program), plugin.numParams());
        if (!ids.empty())
            return ids;
    }
    return {};
}

std::optional<int> findParameter(Plugin& plugin, const std::string& key, const std::vector<std::string>& ids)
{
    const int n = plugin.numParams();
    if (key.empty())
        return std::nullopt;

    // At most nine digits keeps std::stoi within int range. For example, "12" with 20 parameters
    // gives index 12, while "25" falls through to the name and ID searches.
    bool digits = key.size() <= 9;
    for (char c : key)
        digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits)
    {
        const int index = std::stoi(key);
        if (index < n)
            return index;
    }
    for (int i = 0; i < n; ++i)
        if (sameName(plugin.parameterName(i), key))
            return i;
    for (std::size_t i = 0; i < ids.size() && static_cast<int>(i) < n; ++i)
        if (sameName(ids[i], key))
            return static_cast<int>(i);
    return std::nullopt;
}

} // namespace bzf::host
