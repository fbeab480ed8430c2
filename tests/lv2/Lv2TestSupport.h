// Helpers of the tests of the LV2 build: the built bundle, the hosts that
// load it, and the files they write.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace bzf::test {

// Hosts and saved projects keep this identity: it must never change.
inline const std::string kLv2Uri = "https://brantix.example/plugins/zephrin-filter";

// The built bundle directory, and the folder holding it (an LV2_PATH entry).
std::string lv2Bundle();
std::string lv2BundleParent();

// bzf-lv2host with the arguments, then --bundle and the built bundle unless
// they name a bundle themselves.
ToolResult runLv2Host(std::vector<std::string> args);

// One row of parameters.tsv: the parameter table LV2 hosts read.
struct ParameterRow
{
    int index = -1; // the VST2 host index
    std::string uri;
    std::string label;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    std::string id() const { return uri.substr(kLv2Uri.size() + 1); }
};
std::vector<ParameterRow> parameterTable();

// The root attributes of a saved settings document, in document order;
// records a failure and gives nothing when the file is not one.
std::vector<std::pair<std::string, std::string>> settingsAttributes(const std::string& path);
// The parameter attributes alone, by ID.
std::map<std::string, std::string> parameterValues(const std::string& path);

// a followed by b.
inline std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace bzf::test
