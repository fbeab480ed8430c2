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

// Resolves every key (index, name, parameter ID, in any case) and value
// before setting any; throws UsageError on an unknown key or a value the
// plug-in cannot read (text goes to the controller's getParamValueByString).
void applySets(Vst3Plugin& plugin, const ParameterSets& sets);

// A settings document, a whole component state or a .vstpreset of the plug-in
// from a file into it; throws HostError for any other file (see StateFile.h).
// Unchecked, any bytes go to the plug-in as they are, as a host restores a
// damaged project: for trying the plug-in's own refusal.
void loadStateFile(Vst3Plugin& plugin, const std::string& path, bool checked = true);

} // namespace bzf::vst3
