// The bundle's description as lilv reads it: Debian's lv2info, and the
// identity and parameter table bzf-lv2host finds.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "Lv2TestSupport.h"
#include "bzf/host/Wav.h"

using namespace bzf::test;

namespace {

// Sets LV2_PATH to the built bundle's folder for the hosts started meanwhile.
class Lv2PathScope
{
public:
    // setenv's third argument, 1, overwrites any value already set, so the built bundle's folder
    // is always the one searched.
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
        // The heading is matched as a prefix; the line after it is the column header and is
        // consumed. Rows are then the lines that start with two spaces, up to the first line that
        // does not. A missing heading gives no rows.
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

// Strips spaces only, not tabs; a string of nothing but spaces becomes empty.
std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    const auto last = s.find_last_not_of(' ');
    // For "  ab ", first is 2 and last is 3, so substr(2, 2) gives "ab".
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

} // namespace

// lv2info must leave stderr empty, and lv2ls must list exactly this one URI, so the folder on
// LV2_PATH holds no other plug-in.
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

// The host is run without --bundle, so it can find the plug-in only by searching LV2_PATH.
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
    // The table file has 99 parameter rows; the later comparisons count against this size.
    ASSERT_EQ(table.size(), 99u);

    const auto lv2 = runLv2Host({ "info", kLv2Uri });
    ASSERT_EQ(lv2.exitCode, 0) << lv2.err;
    std::map<std::string, ParameterRow> read;
    std::vector<int> rowsInOrder;
    for (const auto& line : tableAfter(lv2.out, "parameters:"))
    {
        // index uri "label" minimum maximum default value
        ParameterRow r;
        // The label is quoted and may contain spaces, so the line is split at its first two
        // quotes: index and URI before them, three numbers after.
        const auto open = line.find('"');
        const auto close = line.find('"', open + 1);
        ASSERT_NE(close, std::string::npos) << line;
        std::istringstream head(line.substr(0, open));
        head >> r.index >> r.uri;
        ASSERT_FALSE(head.fail()) << line;
        rowsInOrder.push_back(r.index);
        r.label = line.substr(open + 1, close - open - 1);
        std::istringstream numbers(line.substr(close + 1));
        numbers >> r.minimum >> r.maximum >> r.defaultValue;
        ASSERT_FALSE(numbers.fail()) << line;
        // Keyed by URI, so a repeated URI would collapse into one entry; the later size check
        // against the table catches that.
        read[r.uri] = r;
    }

    const auto vst2 = runProgram({ BZF_VSTHOST_TOOL, "info", BZF_VST2_MODULE });
    ASSERT_EQ(vst2.exitCode, 0) << vst2.err;
    const auto vst2Rows = tableAfter(vst2.out, "parameters:");
    ASSERT_EQ(vst2Rows.size(), table.size());

    EXPECT_EQ(read.size(), table.size());
    // Row i of the listing must carry index i, so lilv lists the ports in the plug-in's own order.
    for (std::size_t i = 0; i < rowsInOrder.size(); ++i)
        EXPECT_EQ(rowsInOrder[i], static_cast<int>(i)) << "listed out of the plug-in's order";
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.uri);
        const auto it = read.find(row.uri);
        ASSERT_NE(it, read.end()) << "lilv lists no such parameter";
        EXPECT_EQ(it->second.index, row.index) << "not the plug-in's order";
        EXPECT_EQ(it->second.label, row.label);
        EXPECT_EQ(it->second.minimum, row.minimum);
        EXPECT_EQ(it->second.maximum, row.maximum);
        EXPECT_EQ(it->second.defaultValue, row.defaultValue);

        // "  %5d  %-24s %-32s %-10s %-9.6f %s": index, ID, name, unit, value.
        ASSERT_LT(static_cast<std::size_t>(row.index), vst2Rows.size());
        // The VST2 tool prints one row per index in order, so the row for an index is found by
        // position.
        const std::string& v = vst2Rows[static_cast<std::size_t>(row.index)];
        // Fixed widths put the ID at column 9, the name at 34, the unit at 67, the value at 78 and
        // the value text at 88; a length above 87 means the text column exists.
        ASSERT_GT(v.size(), 87u) << v;
        // Two leading spaces, then the index right-aligned in five columns.
        EXPECT_EQ(std::stoi(v.substr(2, 5)), row.index);
        EXPECT_EQ(trim(v.substr(9, 24)), row.id());
        EXPECT_EQ(trim(v.substr(34, 32)), row.label);
        // The description writes six significant digits, the VST2 tool six
        // decimals: both round the same float.
        EXPECT_NEAR(std::stof(v.substr(78, 9)), row.defaultValue, 5e-7) << v;
    }
}

namespace {

// How many steps a list parameter has; 0 for a continuous one.
int listSteps(const std::string& id)
{
    // The counts are hard-coded per ID. An LFO ID is judged by the text after its first
    // underscore: "lfo2_sync" gives "sync" and 10 steps, while "lfo2T_lpf" gives "lpf" and 0.
    if (id == "hp_mode" || id == "lp_mode" || id == "filtmode" || id == "seq_unit")
        return 10;
    if (id == "link")
        return 2;
    if (id.rfind("lfo", 0) == 0 && id.find('_') != std::string::npos)
    {
        const auto kind = id.substr(id.find('_') + 1);
        return kind == "mode" ? 17 : kind == "shape" ? 30 : kind == "sync" ? 10 : 0;
    }
    return 0;
}

// flags holds the rest of a parameter's header line after its URI; points holds its value and name
// pairs, in listed order.
struct ListedParameter
{
    std::string flags;
    std::vector<std::pair<double, std::string>> points;
};

// bzf-lv2host info's "scale points:" section, by parameter URI.
std::map<std::string, ListedParameter> scalePoints(const std::string& report)
{
    // The lines up to and including the section heading are skipped. The section ends at the first
    // line that does not start with two spaces.
    std::istringstream in(report);
    std::map<std::string, ListedParameter> lists;
    std::string line;
    while (std::getline(in, line) && line.rfind("scale points:", 0) != 0)
        ;
    ListedParameter* current = nullptr;
    while (std::getline(in, line) && line.rfind("  ", 0) == 0)
    {
        // Lines indented by six spaces are points of the last parameter header; before any header,
        // such a line is read as a header instead.
        if (line.rfind("      ", 0) == 0 && current != nullptr)
        {
            const auto open = line.find('"');
            // The value is the text before the first quote, and the name lies between the first
            // and last quote, so a name that holds quotes stays whole.
            current->points.emplace_back(std::stod(line.substr(0, open)),
                                         line.substr(open + 1, line.rfind('"') - open - 1));
            continue;
        }
        // The header's first word is the URI, and whatever follows it, leading space included,
        // becomes the flags.
        const auto uri = trim(line).substr(0, trim(line).find(' '));
        current = &lists[uri];
        current->flags = trim(line).substr(uri.size());
    }
    return lists;
}

} // namespace

// Every choice and switch reaches LV2 hosts as a list: a scale point at each
// of its steps, named with the text the plug-in shows there.
TEST(Lv2Description, EveryChoiceIsAListOfItsSteps)
{
    const auto lv2 = runLv2Host({ "info", kLv2Uri });
    ASSERT_EQ(lv2.exitCode, 0) << lv2.err;
    const auto lists = scalePoints(lv2.out);
    const auto vst2 = runProgram({ BZF_VSTHOST_TOOL, "info", BZF_VST2_MODULE });
    ASSERT_EQ(vst2.exitCode, 0) << vst2.err;
    const auto vst2Rows = tableAfter(vst2.out, "parameters:");

    // Counted so that the final check also fails when the listing has scale points for a URI the
    // table does not expect as a list.
    std::size_t expectedLists = 0;
    for (const auto& row : parameterTable())
    {
        SCOPED_TRACE(row.uri);
        const int steps = listSteps(row.id());
        const auto it = lists.find(row.uri);
        if (steps == 0)
        {
            EXPECT_EQ(it, lists.end()) << "a continuous parameter has scale points";
            continue;
        }
        ++expectedLists;
        ASSERT_NE(it, lists.end()) << "no scale points";
        EXPECT_NE(it->second.flags.find(steps == 2 ? "toggled" : "enumeration"), std::string::npos)
            << it->second.flags;
        const auto& points = it->second.points;
        ASSERT_EQ(points.size(), static_cast<std::size_t>(steps));
        for (int i = 0; i < steps; ++i)
        {
            // Points must be evenly spaced from 0 to 1: ten steps give 0, 1/9, and so on up to 1;
            // a two-step switch gives 0 and 1.
            EXPECT_NEAR(points[i].first, static_cast<double>(i) / (steps - 1), 1e-6);
            EXPECT_FALSE(trim(points[i].second).empty()) << "point " << i << " has no name";
        }

        // The point at the default is named as the VST2 module shows the default.
        const auto& atDefault = *std::min_element(points.begin(), points.end(), [&](const auto& a, const auto& b) {
            // The nearest point to the default wins; on a tie, min_element keeps the earlier one.
            return std::abs(a.first - row.defaultValue) < std::abs(b.first - row.defaultValue);
        });
        ASSERT_LT(static_cast<std::size_t>(row.index), vst2Rows.size());
        const std::string& v = vst2Rows[static_cast<std::size_t>(row.index)];
        // From column 88 on, the VST2 row holds the text the module shows for the default.
        EXPECT_EQ(trim(v.substr(88)), atDefault.second) << v;
    }
    EXPECT_EQ(lists.size(), expectedLists);
}

// The latency of each oversampling factor: lilv finds the port that reports
// it, and after a settings document chooses a factor the plug-in writes the
// VST2 module's initial delay there, which bzf-lv2host prints in info and
// render; the renders are sample for sample the VST2 module's.
TEST(Lv2Description, TheLatencyPortReportsEachOversamplingFactor)
{
    Lv2PathScope path;
    const auto description = runProgram({ BZF_LV2INFO, kLv2Uri });
    // lilv must see the latency output port that the description declares.
    EXPECT_NE(description.out.find("Has latency:       yes, reported by port 6\n"), std::string::npos)
        << description.out;

    TempDir dir;
    int previous = -1;
    // The delay must be 0 at factor 1 and strictly greater at each larger factor, so previous
    // starts at -1.
    for (const std::string factor : { "1", "2", "4", "8" })
    {
        SCOPED_TRACE("oversampling " + factor);
        const std::string state = dir.file("os" + factor + ".bzf");
        writeFile(state, settingsChunk("<settings lp_mode=\"0.3333\" oversampling=\"" + factor + "\"/>"));

        const auto vst2 = runProgram({ BZF_VSTHOST_TOOL, "info", BZF_VST2_MODULE, "--state", state });
        ASSERT_EQ(vst2.exitCode, 0) << vst2.err;
        const auto delayAt = vst2.out.find("initial delay:");
        ASSERT_NE(delayAt, std::string::npos);
        // "initial delay:" is 14 characters long, so the offset skips the label and the space
        // after it.
        const int delay = std::stoi(vst2.out.substr(delayAt + 15));
        EXPECT_TRUE(factor == "1" ? delay == 0 : delay > previous) << delay;
        previous = delay;

        const auto info = runLv2Host({ "info", kLv2Uri, "--state", state });
        ASSERT_EQ(info.exitCode, 0) << info.err;
        EXPECT_NE(info.out.find("latency:           " + std::to_string(delay) + " frames\n"), std::string::npos)
            << info.out;

        const auto render = runLv2Host({ "render", kLv2Uri, "--state", state, "--out", dir.file("out.wav"),
                                         "--seconds", "0.1" });
        ASSERT_EQ(render.exitCode, 0) << render.err;
        EXPECT_NE(render.out.find("latency " + std::to_string(delay) + " samples"), std::string::npos)
            << render.out;
        const auto vst2Render = runProgram({ BZF_VSTHOST_TOOL, "render", BZF_VST2_MODULE, "--state", state, "--out",
                                             dir.file("vst2.wav"), "--seconds", "0.1" });
        ASSERT_EQ(vst2Render.exitCode, 0) << vst2Render.err;
        // The whole channel vectors are compared, so any latency or oversampling difference
        // between the two hosts shows up here.
        EXPECT_EQ(bzf::host::readWav(dir.file("out.wav")).channels, bzf::host::readWav(dir.file("vst2.wav")).channels)
            << "the LV2 module oversamples as the VST2 module does";
    }
}
