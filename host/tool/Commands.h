#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bzf/host/Module.h"

namespace bzf::host {
class Plugin;
}

namespace bzf::tool {

// Bad command-line arguments (exit code 2); everything else is a HostError (1).
class UsageError : public host::HostError
{
public:
    using host::HostError::HostError;
};

int runInfo(const std::vector<std::string>& args);
int runRender(const std::vector<std::string>& args);
int runExercise(const std::vector<std::string>& args);
int runSaveState(const std::vector<std::string>& args);
int runSignal(const std::vector<std::string>& args);

// Limits of the rendering commands.
inline constexpr long kMinRate = 1000;
inline constexpr long kMaxRate = 768000;
inline constexpr double kMaxSeconds = 24.0 * 3600.0;
inline constexpr double kDefaultSeconds = 4.0;

// --set KEY=VALUE: a parameter index, name or ID (in any case) and a value
// as SetValue.h reads it.
using ParameterSets = std::vector<std::pair<std::string, std::string>>;
std::pair<std::string, std::string> parseSet(const std::string& text);
// Resolves every key and value before setting any; throws UsageError on an
// unknown key or a value the plug-in cannot read.
void applySets(host::Plugin& plugin, const ParameterSets& sets);

// The plug-in's whole state (the bank chunk, as hosts save it in a project)
// to and from a file; throws HostError.
void loadState(host::Plugin& plugin, const std::string& path);
void saveState(host::Plugin& plugin, const std::string& path);

// The value after the option at args[i]; moves i onto it. Throws UsageError
// when the option is the last argument.
const std::string& optionValue(const std::vector<std::string>& args, std::size_t& i);

// Strict number parsing for the options; throws UsageError naming the option.
long parseInteger(const std::string& option, const std::string& text, long min, long max);
double parseReal(const std::string& option, const std::string& text, double min, double max);

} // namespace bzf::tool
