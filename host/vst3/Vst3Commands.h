// The commands of bzf-vst3host. Errors are thrown: tool::UsageError for bad
// arguments (exit code 2), host::HostError for everything else (1).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Commands.h"

namespace bzf::vst3 {

class Vst3Plugin;

using tool::UsageError;
using HostError = host::HostError;

int runInfo(const std::vector<std::string>& args);
int runRender(const std::vector<std::string>& args);
int runSaveState(const std::vector<std::string>& args);
int runEditor(const std::vector<std::string>& args);

// --set KEY=VALUE as the VST2 tool reads it: a key and a normalised value.
using ParameterSets = std::vector<std::pair<std::string, float>>;
std::pair<std::string, float> parseSet(const std::string& text);

// Resolves every key (index, name, parameter ID) before setting any; throws
// UsageError on an unknown one.
void applySets(Vst3Plugin& plugin, const ParameterSets& sets);

// A settings document (or a whole component state) from a file into the
// plug-in; throws HostError when the file cannot be read or is empty.
void loadStateFile(Vst3Plugin& plugin, const std::string& path);

} // namespace bzf::vst3
