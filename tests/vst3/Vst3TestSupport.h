// Running bzf-vst3host and bzf-vsthost on the built VST3 and VST2 modules,
// and reading their reports.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace bzf::test {

// The module builds under test and the tools that load them.
inline const std::string kVst3Bundle = BZF_VST3_BUNDLE;
inline const std::string kVst2Module = BZF_MODULE_PATH;

ToolResult runVst3Tool(const std::vector<std::string>& args);

// One row of bzf-vst3host's parameter table (tab-separated).
struct Vst3Parameter
{
    int index = -1;
    std::string vst3Id, id, name, units;
    std::string defaultValue, value; // as printed, six decimals
    int steps = 0;
    std::string flags, text;
};

// bzf-vst3host info: the "key: value" lines before the table, and the table.
struct Vst3Info
{
    std::map<std::string, std::string> fields;
    std::vector<Vst3Parameter> parameters;
};

// One row of bzf-vsthost's parameter table (fixed columns).
struct Vst2Parameter
{
    int index = -1;
    std::string id, name, label, value, display;
};

// Runs info and reads its report; a failed run or unreadable report is a
// test failure (and an empty result).
Vst3Info vst3Info(const std::vector<std::string>& extraArgs = {});
std::vector<Vst2Parameter> vst2Parameters(const std::vector<std::string>& extraArgs = {});

Vst3Info parseVst3Info(const std::string& report);
std::vector<Vst2Parameter> parseVst2Parameters(const std::string& report);

// "--set", "k=v", "--set", ... for the pairs.
std::vector<std::string> setArgs(const std::vector<std::pair<std::string, std::string>>& sets);

// A value of four decimals (as the settings document keeps them) for each of
// the plug-in's 99 parameters, by index, drawn from the seed; as --set arguments.
std::vector<std::string> setEveryParameter(unsigned seed);

// a followed by b.
inline std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace bzf::test
