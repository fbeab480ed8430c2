// The commands of bzf-vst3host. Errors are thrown: tool::UsageError for bad
// arguments (exit code 2), host::HostError for everything else (1).
#pragma once

#include <string>
#include <vector>

#include "Commands.h"

namespace bzf::vst3 {

class Vst3Plugin;

using tool::ParameterSets;
using tool::UsageError;
using HostError = host::HostError;

int runInfo(const std::vector<std::string>& args);
int runRender(const std::vector<std::string>& args);
int runSaveState(const std::vector<std::string>& args);
int runEditor(const std::vector<std::string>& args);

// What render, save-state and editor take besides their own options: the
// bundle, one --state file and --set edits.
struct PluginOptions
{
    std::string bundle;
    std::string state; // loaded before the --set edits
    ParameterSets sets;
};

// Takes args[i] (and its value, moving i onto it) when it is the bundle,
// --state or --set; false for any other option. Throws UsageError on a bad
// value or a second bundle.
bool takePluginOption(const std::vector<std::string>& args, std::size_t& i, PluginOptions& o);
// Throws UsageError naming the command when the bundle is missing.
void requireBundle(const PluginOptions& o, const char* command);
// The --state file, then the --set edits.
void applyPluginOptions(Vst3Plugin& plugin, const PluginOptions& o);

// Resolves every key (index, name, parameter ID) before setting any; throws
// UsageError on an unknown one.
void applySets(Vst3Plugin& plugin, const ParameterSets& sets);

// A settings document (or a whole component state) from a file into the
// plug-in; throws HostError when the file cannot be read or is empty.
void loadStateFile(Vst3Plugin& plugin, const std::string& path);

} // namespace bzf::vst3
