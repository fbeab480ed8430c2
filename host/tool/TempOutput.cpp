/*
 * Writes an output file under a hidden name beside its target and renames it over the target only
 * on commit. The constructor creates the empty temporary file and records its path in one global
 * buffer. The handlers of SIGINT, SIGTERM and, where defined, SIGHUP and SIGPIPE use that buffer
 * to unlink the file before the process dies with the signal. The destructor removes an
 * uncommitted file and clears the buffer, so a later TempOutput replaces the recorded path.
 */
#include "TempOutput.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "bzf/host/Module.h"

namespace bzf::tool {

namespace {

// A fixed buffer, so the signal handler reads the path without allocating; the constructor refuses
// paths that do not fit.
char gTempPath[4096];

void removeTempAndReraise(int sig)
{
    if (gTempPath[0] != '\0')
        unlink(gTempPath);
    std::signal(sig, SIG_DFL);
    // With the default action restored, re-raising ends the process with the signal's usual
    // status.
    std::raise(sig);
}

} // namespace

TempOutput::TempOutput(const std::string& target) : target_(target)
{
#ifdef _WIN32
    const auto slash = target.find_last_of("/\\");
#else
    const auto slash = target.find_last_of('/');
#endif
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty())
        throw host::HostError("bad --out '" + target + "': not a file name");
    // "out/a.wav" in process 1234 becomes "out/.a.wav.tmp-1234".
    path_ = dir + "." + base + ".tmp-" + std::to_string(getpid());
    if (path_.size() >= sizeof(gTempPath))
        throw host::HostError("bad --out '" + target + "': path too long");

    // O_EXCL makes creation fail if the file already exists; the descriptor is closed at once and
    // the writer opens the path itself.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        throw host::HostError("cannot create output in '" + (dir.empty() ? std::string(".") : dir)
                              + "': " + std::strerror(errno));
    ::close(fd);
    std::strcpy(gTempPath, path_.c_str());
    std::signal(SIGINT, removeTempAndReraise);
    std::signal(SIGTERM, removeTempAndReraise);
#ifdef SIGHUP
    std::signal(SIGHUP, removeTempAndReraise);
    std::signal(SIGPIPE, removeTempAndReraise);
#endif
}

TempOutput::~TempOutput()
{
    if (!committed_)
        unlink(path_.c_str());
    gTempPath[0] = '\0';
}

void TempOutput::commit()
{
    // Replaces an existing target on every platform, unlike std::rename.
    std::error_code ec;
    std::filesystem::rename(path_, target_, ec);
    if (ec)
        throw host::HostError("cannot rename output to '" + target_ + "': " + ec.message());
    committed_ = true;
}

} // namespace bzf::tool
