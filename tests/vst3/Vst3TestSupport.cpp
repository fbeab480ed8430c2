/*
 * Runs bzf-vst3host with given arguments and reads the reports of both tools into structs.
 * vst3Info and vst2Parameters build an "info <module>" command, run it, and count a nonzero exit
 * as a test failure with an empty result. Otherwise they hand the output to parseVst3Info or
 * parseVst2Parameters, which use split and trimmed to cut lines into fields. setArgs and
 * setEveryParameter only build argument lists.
 */
#include "Vst3TestSupport.h"

#include <cstdio>
#include <random>
#include <sstream>

namespace bzf::test {

namespace {

std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    // getline drops a trailing empty field: "a\tb\t" gives "a", "b", then this adds "", so a row
    // whose last column is empty still counts all its fields.
    if (!line.empty() && line.back() == separator)
        fields.emplace_back();
    return fields;
}

std::string trimmed(const std::string& s)
{
    // Only spaces are trimmed, not tabs; a string of nothing but spaces gives "".
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

} // namespace

ToolResult runVst3Tool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv { BZF_VST3HOST_TOOL };
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

Vst3Info parseVst3Info(const std::string& report)
{
    Vst3Info info;
    std::istringstream in(report);
    std::string line;
    // Lines before the "index\t" header are "key: value" fields; every line after it is read as a
    // parameter row.
    bool table = false;
    while (std::getline(in, line))
    {
        if (table)
        {
            const auto f = split(line, '\t');
            // A row needs exactly ten columns (index through text); any other row is reported and
            // skipped, and parsing goes on.
            if (f.size() != 10)
            {
                ADD_FAILURE() << "bad parameter row: '" << line << "'";
                continue;
            }
            Vst3Parameter p;
            p.index = std::stoi(f[0]);
            p.vst3Id = f[1];
            p.id = f[2];
            p.name = f[3];
            p.units = f[4];
            p.defaultValue = f[5];
            p.value = f[6];
            p.steps = std::stoi(f[7]);
            p.flags = f[8];
            p.text = f[9];
            info.parameters.push_back(p);
        }
        else if (line.rfind("index\t", 0) == 0)
            table = true;
        else if (const auto colon = line.find(':'); colon != std::string::npos && line[0] != ' ')
            info.fields[line.substr(0, colon)] = trimmed(line.substr(colon + 1));
    }
    return info;
}

std::vector<Vst2Parameter> parseVst2Parameters(const std::string& report)
{
    // "  %5d  %-24s %-32s %-10s %-9.6f %s": columns at 2, 9, 34, 67, 78 and 88.
    std::vector<Vst2Parameter> rows;
    std::istringstream in(report);
    std::string line;
    bool table = false;
    while (std::getline(in, line))
    {
        if (!table)
        {
            // Every line after the header, trailing lines included, must be a row.
            table = line.rfind("  index  id", 0) == 0;
            continue;
        }
        // The value is printed "%-9.6f" from column 78, so for values below 10 its point sits at
        // 79, as in "0.500000"; a line under 87 characters cannot hold it.
        if (line.size() < 87 || line[79] != '.')
        {
            ADD_FAILURE() << "parameter row not in the expected columns: '" << line << "'";
            continue;
        }
        Vst2Parameter p;
        p.index = std::stoi(line.substr(2, 5));
        p.id = trimmed(line.substr(9, 24));
        p.name = trimmed(line.substr(34, 32));
        p.label = trimmed(line.substr(67, 10));
        p.value = trimmed(line.substr(78, 9));
        // The display text starts at column 88; a row no longer than that has an empty display.
        p.display = line.size() > 88 ? line.substr(88) : "";
        rows.push_back(p);
    }
    return rows;
}

Vst3Info vst3Info(const std::vector<std::string>& extraArgs)
{
    std::vector<std::string> args { "info", kVst3Bundle };
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    const auto r = runVst3Tool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (r.exitCode != 0)
        return {};
    return parseVst3Info(r.out);
}

std::vector<Vst2Parameter> vst2Parameters(const std::vector<std::string>& extraArgs)
{
    std::vector<std::string> args { "info", kVst2Module };
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    const auto r = runTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (r.exitCode != 0)
        return {};
    return parseVst2Parameters(r.out);
}

std::vector<std::string> setArgs(const std::vector<std::pair<std::string, std::string>>& sets)
{
    std::vector<std::string> args;
    for (const auto& [key, value] : sets)
    {
        args.push_back("--set");
        args.push_back(key + "=" + value);
    }
    return args;
}

std::vector<std::string> setEveryParameter(unsigned seed)
{
    std::mt19937 random(seed);
    // Integers 0 to 10000 over 10000 give 0.0000 to 1.0000 in steps of 0.0001, which print exactly
    // in four decimals; 3217 gives "0.3217".
    std::uniform_int_distribution<int> tenThousandths(0, 10000);
    std::vector<std::string> args;
    for (int i = 0; i < 99; ++i)
    {
        char value[16];
        std::snprintf(value, sizeof(value), "%.4f", tenThousandths(random) / 10000.0);
        args.push_back("--set");
        // Keys are indexes 0 to 98, so every value sits at an odd position of the list.
        args.push_back(std::to_string(i) + "=" + value);
    }
    return args;
}

} // namespace bzf::test
