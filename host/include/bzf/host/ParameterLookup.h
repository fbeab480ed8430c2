// Finding a parameter by what a user types: host index, name or ID.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bzf/host/Plugin.h"

namespace bzf::host {

// Parameter IDs by host index, read from the plug-in's state chunk when it
// has the XML settings form; empty otherwise.
std::vector<std::string> parameterIds(Plugin& plugin);

// Resolves key as, in this order: a decimal host index, a parameter name, a
// parameter ID, names and IDs in any case. Nothing if none matches.
std::optional<int> findParameter(Plugin& plugin, const std::string& key, const std::vector<std::string>& ids);

} // namespace bzf::host
