#pragma once

#include <string>
#include <vector>

#include "bzf/host/Module.h"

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

// Strict number parsing for the options; throws UsageError naming the option.
long parseInteger(const std::string& option, const std::string& text, long min, long max);
double parseReal(const std::string& option, const std::string& text, double min, double max);

} // namespace bzf::tool
