/*
 * These helpers find the built bundle from compile-time macros, run the LV2 host with that bundle
 * appended, read the tab-separated parameter table, and open saved settings documents through the
 * settings-chunk code. parameterValues combines the last two: it keeps only those document
 * attributes whose names are table IDs. parameterTable reopens and parses the file on each call.
 */
#include "Lv2TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bzf/host/SettingsChunk.h"

namespace bzf::test {

std::string lv2Bundle()
{
    return BZF_LV2_BUNDLE;
}

std::string lv2BundleParent()
{
    return std::filesystem::path(BZF_LV2_BUNDLE).parent_path().string();
}

ToolResult runLv2Host(std::vector<std::string> args)
{
    // Only an argument exactly equal to "--bundle" counts; otherwise the built bundle goes after
    // all of the test's own arguments.
    if (std::find(args.begin(), args.end(), "--bundle") == args.end())
        args.insert(args.end(), { "--bundle", lv2Bundle() });
    // The program path goes in front of the arguments, as runProgram expects.
    args.insert(args.begin(), BZF_LV2HOST_TOOL);
    return runProgram(args);
}

std::vector<ParameterRow> parameterTable()
{
    std::ifstream in(BZF_LV2_PARAMETER_TABLE);
    std::vector<ParameterRow> rows;
    std::string line;
    while (std::getline(in, line))
    {
        // Blank lines, lines starting with '#' and the header row starting with "index" and a tab
        // are skipped.
        if (line.empty() || line[0] == '#' || line.rfind("index\t", 0) == 0)
            continue;
        std::istringstream fields(line);
        ParameterRow r;
        std::string index, minimum, maximum, defaultValue;
        // A missing field leaves its string empty, and stoi or stof then throws rather than
        // returning a default.
        std::getline(fields, index, '\t');
        std::getline(fields, r.uri, '\t');
        std::getline(fields, r.label, '\t');
        std::getline(fields, minimum, '\t');
        std::getline(fields, maximum, '\t');
        std::getline(fields, defaultValue, '\t');
        r.index = std::stoi(index);
        r.minimum = std::stof(minimum);
        r.maximum = std::stof(maximum);
        r.defaultValue = std::stof(defaultValue);
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::pair<std::string, std::string>> settingsAttributes(const std::string& path)
{
    const auto xml = host::xmlFromChunk(readFile(path));
    // Either a chunk that is not XML or a document with no readable root gives nullopt here.
    const auto attributes = xml ? host::rootAttributes(*xml) : std::nullopt;
    if (!attributes)
    {
        // ADD_FAILURE records a non-fatal failure, so the calling test carries on with an empty
        // list.
        ADD_FAILURE() << path << " is not a settings document";
        return {};
    }
    return *attributes;
}

std::map<std::string, std::string> parameterValues(const std::string& path)
{
    const auto all = settingsAttributes(path);
    std::map<std::string, std::string> values;
    // If a name appears twice in the document, the later value overwrites the earlier one in the
    // map.
    for (const auto& row : parameterTable())
        for (const auto& [name, value] : all)
            if (name == row.id())
                values[name] = value;
    return values;
}

} // namespace bzf::test
