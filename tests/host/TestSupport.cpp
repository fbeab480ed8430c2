/*
 * Gives the host tests their shared tools: a temporary directory that deletes itself, whole-file
 * reads and writes, and builders for a settings envelope and a .vstpreset written apart from the
 * code under test. runProgram starts a child with stdin from /dev/null and writes its stdout and
 * stderr to files in its own TempDir. requireSystemModule backs BZF_REQUIRE_SYSTEM_MODULE, and the
 * last functions measure audio against the 1 kHz test tone.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bzf::test {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // mkdtemp replaces the six X's in place, so the string's own buffer is passed and afterwards
    // holds the name of the created directory.
    std::string pattern = (fs::temp_directory_path() / "bzf-host-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::string> TempDir::entries() const
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to make comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string& path, const std::string& text)
{
    writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> vstPresetOf(const std::string& classId, const std::vector<std::uint8_t>& component)
{
    std::vector<std::uint8_t> bytes;
    const auto text = [&](const std::string& t) { bytes.insert(bytes.end(), t.begin(), t.end()); };
    const auto integer = [&](std::uint64_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    text("VST3");
    integer(1, 4);
    text(classId);
    // The header is 48 bytes (4 + 4 + 32 + 8), so the component starts at 48 and the list follows
    // it; a 10-byte component puts the list at 58.
    integer(48 + component.size(), 8);
    bytes.insert(bytes.end(), component.begin(), component.end());
    text("List");
    integer(1, 4);
    text("Comp");
    integer(48, 8);
    integer(component.size(), 8);
    return bytes;
}

std::vector<std::uint8_t> settingsChunk(const std::string& xml)
{
    std::vector<std::uint8_t> bytes { 'V', 'C', '2', '!' };
    // The length counts the terminating zero, so "ab" is stored as 3.
    const auto length = static_cast<std::uint32_t>(xml.size() + 1);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    bytes.insert(bytes.end(), xml.begin(), xml.end());
    bytes.push_back(0);
    return bytes;
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ToolResult runTool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv { BZF_VSTHOST_TOOL };
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

// argv is taken by value so that data() yields the mutable char pointers posix_spawn expects;
// cargv points into these strings and must not outlive them.
ToolResult runProgram(std::vector<std::string> argv)
{
    TempDir capture;
    const std::string outPath = capture.file("stdout");
    const std::string errPath = capture.file("stderr");

    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so a program that reads it sees end of file instead of
    // waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    ToolResult r;
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program.
    if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        ADD_FAILURE() << "cannot start " << argv[0];
        return r;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    // A crash shows as 128 + signal, like a shell reports it.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The child has exited by now, so its output files are complete; capture deletes them when
    // this function returns.
    const auto out = readFile(outPath);
    const auto err = readFile(errPath);
    r.out.assign(out.begin(), out.end());
    r.err.assign(err.begin(), err.end());
    return r;
}

std::string requireSystemModule(const std::string& path, const std::string& package, bool& skip)
{
    skip = false;
    if (fs::exists(path))
        return path;
    // Only the exact value "1" turns a missing module into a skip; any other value records a
    // failure and returns "" with skip still false.
    const char* allow = std::getenv("BZF_ALLOW_MISSING_HOST_FIXTURES");
    if (allow != nullptr && std::string(allow) == "1")
    {
        skip = true;
        return "";
    }
    ADD_FAILURE() << path << " is missing: the machine set-up must install the Debian package '" << package
                  << "' (set BZF_ALLOW_MISSING_HOST_FIXTURES=1 to skip instead)";
    return "";
}

double rms(const std::vector<float>& v, std::size_t from)
{
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = from; i < v.size(); ++i, ++n)
        sum += static_cast<double>(v[i]) * v[i];
    // When from is past the end there are no samples and the result is 0; {3, 4} from 0 gives
    // sqrt(12.5), about 3.54.
    return n == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(n));
}

std::vector<float> bypassTone(std::size_t frames)
{
    std::vector<float> tone(frames);
    // At 1 kHz and 48 kHz, one period is 48 samples.
    for (std::size_t i = 0; i < frames; ++i)
        tone[i] = 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * 1000.0 * static_cast<double>(i) / 48000.0));
    return tone;
}

double largestStep(const std::vector<float>& v, std::size_t from)
{
    double step = 0.0;
    // Starting at index 1 or later keeps v[i - 1] in range.
    for (std::size_t i = std::max<std::size_t>(from, 1); i < v.size(); ++i)
        step = std::max(step, static_cast<double>(std::abs(v[i] - v[i - 1])));
    return step;
}

std::size_t widestGap(const std::vector<float>& processed, const std::vector<float>& tone, std::size_t from)
{
    std::size_t at = from;
    float widest = -1.0f;
    // Scans one period (48 frames) of the tone. The strict comparison keeps the earliest frame on
    // ties, and from itself is returned when the range is empty.
    for (std::size_t i = from; i < from + 48 && i < processed.size() && i < tone.size(); ++i)
        if (std::abs(processed[i] - tone[i]) > widest)
            widest = std::abs(processed[i] - tone[i]), at = i;
    return at;
}

} // namespace bzf::test
