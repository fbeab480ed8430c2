// Helpers shared by the host tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bzf::test {

// A fresh directory removed with everything in it at the end of the test.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Names of the entries in the directory, sorted, hidden ones included.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
void writeFile(const std::string& path, const std::string& text);
std::vector<std::uint8_t> readFile(const std::string& path);

// A settings document as the plug-in saves it: "VC2!", the length, the text
// and a zero byte.
std::vector<std::uint8_t> settingsChunk(const std::string& xml);

// A .vstpreset as VST3 hosts write one, made here apart from the tools' own
// code: "VST3", version 1, the 32-character class ID, the list's offset, the
// component state as the "Comp" chunk, then the list.
std::vector<std::uint8_t> vstPresetOf(const std::string& classId, const std::vector<std::uint8_t>& component);

struct ToolResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the bzf-vsthost binary with the arguments, no shell involved.
ToolResult runTool(const std::vector<std::string>& args);
// Runs a program (argv[0] is its path) with its output captured.
ToolResult runProgram(std::vector<std::string> argv);

// The path of a module from a Debian package, or "" after recording a
// failure (or a skip when BZF_ALLOW_MISSING_HOST_FIXTURES=1).
std::string requireSystemModule(const std::string& path, const std::string& package, bool& skip);

double rms(const std::vector<float>& v, std::size_t from = 0);

// What a bypass switch is measured on: a 1 kHz tone at 0.5 (48 kHz), and
// the largest step between neighbouring samples from frame `from` on.
std::vector<float> bypassTone(std::size_t frames);
double largestStep(const std::vector<float>& v, std::size_t from);
// The frame, within a period of that tone from `from` on, at which `processed`
// lies furthest from the tone: where a cut between the two steps most.
std::size_t widestGap(const std::vector<float>& processed, const std::vector<float>& tone, std::size_t from);

} // namespace bzf::test

// Fails (or skips, when allowed) the current test when the module is absent.
#define BZF_REQUIRE_SYSTEM_MODULE(var, path, package)                      \
    bool var##Skip = false;                                                \
    const std::string var = bzf::test::requireSystemModule(path, package, var##Skip); \
    if (var##Skip)                                                         \
        GTEST_SKIP() << path << " missing (allowed by BZF_ALLOW_MISSING_HOST_FIXTURES)"; \
    if (var.empty())                                                       \
        return
