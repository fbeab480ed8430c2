// The bundle's description as lilv reads it: Debian's lv2info, and the
// identity and parameter table bzf-lv2host finds.

#include <cmath>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "Lv2TestSupport.h"

using namespace bzf::test;

namespace {

// Sets LV2_PATH to the built bundle's folder for the hosts started meanwhile.
class Lv2PathScope
{
public:
    Lv2PathScope() { setenv("LV2_PATH", lv2BundleParent().c_str(), 1); }
    ~Lv2PathScope() { unsetenv("LV2_PATH"); }
};

// The indented lines after the one starting with `heading` and its column
// header.
std::vector<std::string> tableAfter(const std::string& text, const std::string& heading)
{
    std::istringstream in(text);
    std::vector<std::string> rows;
    std::string line;
    bool found = false;
    while (std::getline(in, line))
    {
        if (!found && line.rfind(heading, 0) == 0)
        {
            found = true;
            std::getline(in, line); // column names
            continue;
        }
        else if (found && line.rfind("  ", 0) == 0)
            rows.push_back(line);
        else if (found)
            break;
    }
    return rows;
}

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    const auto last = s.find_last_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

} // namespace

TEST(Lv2Description, Lv2infoReadsTheBundleWithoutErrorsOrWarnings)
{
    Lv2PathScope path;
    const auto info = runProgram({ BZF_LV2INFO, kLv2Uri });
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.err, "") << "lilv reported problems with the description";
    EXPECT_EQ(info.out.rfind(kLv2Uri + "\n", 0), 0u) << info.out;
    EXPECT_NE(info.out.find("Name:              Brantix Zephrin Filter\n"), std::string::npos) << info.out;

    const auto list = runProgram({ BZF_LV2LS });
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.err, "");
    EXPECT_EQ(list.out, kLv2Uri + "\n");
}

TEST(Lv2Description, IdentityFoundThroughLv2Path)
{
    Lv2PathScope path;
    const auto r = runProgram({ BZF_LV2HOST_TOOL, "info", kLv2Uri });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("name:              Brantix Zephrin Filter\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("URI:               " + kLv2Uri + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("audio:             2 in / 2 out\n"), std::string::npos) << r.out;
}

TEST(Lv2Description, ParameterTableMatchesLilvAndTheVst2Module)
{
    const auto table = parameterTable();
    ASSERT_EQ(table.size(), 99u);

    const auto lv2 = runLv2Host({ "info", kLv2Uri });
    ASSERT_EQ(lv2.exitCode, 0) << lv2.err;
    std::map<std::string, ParameterRow> read;
    for (const auto& line : tableAfter(lv2.out, "parameters:"))
    {
        // uri "label" minimum maximum default value
        ParameterRow r;
        const auto open = line.find('"');
        const auto close = line.find('"', open + 1);
        ASSERT_NE(close, std::string::npos) << line;
        r.uri = trim(line.substr(0, open));
        r.label = line.substr(open + 1, close - open - 1);
        std::istringstream numbers(line.substr(close + 1));
        numbers >> r.minimum >> r.maximum >> r.defaultValue;
        ASSERT_FALSE(numbers.fail()) << line;
        read[r.uri] = r;
    }

    const auto vst2 = runProgram({ BZF_VSTHOST_TOOL, "info", BZF_VST2_MODULE });
    ASSERT_EQ(vst2.exitCode, 0) << vst2.err;
    const auto vst2Rows = tableAfter(vst2.out, "parameters:");
    ASSERT_EQ(vst2Rows.size(), table.size());

    EXPECT_EQ(read.size(), table.size());
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.uri);
        const auto it = read.find(row.uri);
        ASSERT_NE(it, read.end()) << "lilv lists no such parameter";
        EXPECT_EQ(it->second.label, row.label);
        EXPECT_EQ(it->second.minimum, row.minimum);
        EXPECT_EQ(it->second.maximum, row.maximum);
        EXPECT_EQ(it->second.defaultValue, row.defaultValue);

        // "  %5d  %-24s %-32s %-10s %-9.6f %s": index, ID, name, unit, value.
        ASSERT_LT(static_cast<std::size_t>(row.index), vst2Rows.size());
        const std::string& v = vst2Rows[static_cast<std::size_t>(row.index)];
        ASSERT_GT(v.size(), 87u) << v;
        EXPECT_EQ(std::stoi(v.substr(2, 5)), row.index);
        EXPECT_EQ(trim(v.substr(9, 24)), row.id());
        EXPECT_EQ(trim(v.substr(34, 32)), row.label);
        // The description writes six significant digits, the VST2 tool six
        // decimals: both round the same float.
        EXPECT_NEAR(std::stof(v.substr(78, 9)), row.defaultValue, 5e-7) << v;
    }
}
