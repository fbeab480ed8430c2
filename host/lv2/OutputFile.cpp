/*
 * Keeps an output under a hidden name beside its target until commit renames it into place. The
 * hidden file is removed when the object is destroyed without a commit, or when SIGINT, SIGTERM,
 * SIGHUP or SIGPIPE arrives. The signal handler reads the pending path from one fixed global
 * buffer, so it only covers the most recently constructed OutputFile.
 */
#include "OutputFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "bzf/host/Module.h"

namespace bzf::lv2 {

namespace {

char gPending[4096]; // the hidden file a signal removes

// Restoring the default action and raising again means the process still ends by that signal, but
// only after the hidden file is gone.
void removePendingAndReraise(int sig)
{
    if (gPending[0] != '\0')
        unlink(gPending);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

OutputFile::OutputFile(const std::string& target) : target_(target)
{
    using host::HostError;
    const auto slash = target.find_last_of('/');
    // Example: target "out/a.wav" gives "out/.a.wav.tmp-<pid>", while "out/" has an empty base
    // name and is refused.
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty())
        throw HostError("bad --out '" + target + "': not a file name");
    path_ = dir + "." + base + ".tmp-" + std::to_string(getpid());
    // Keeps room for the terminator, so the strcpy into gPending below always fits.
    if (path_.size() >= sizeof(gPending))
        throw HostError("bad --out '" + target + "': path too long");

    // O_EXCL makes this fail instead of reusing a file that already exists.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        throw HostError("cannot create output in '" + (dir.empty() ? std::string(".") : dir) + "': " + std::strerror(errno));
    ::close(fd);
    std::strcpy(gPending, path_.c_str());
    for (int sig : { SIGINT, SIGTERM, SIGHUP, SIGPIPE })
        std::signal(sig, removePendingAndReraise);
}

OutputFile::~OutputFile()
{
    if (!committed_)
        unlink(path_.c_str());
    // Cleared so that a later signal cannot unlink a path that has already been renamed or
    // removed.
    gPending[0] = '\0';
}

void OutputFile::commit()
{
    std::error_code ec;
    std::filesystem::rename(path_, target_, ec);
    if (ec)
        throw host::HostError("cannot rename output to '" + target_ + "': " + ec.message());
    committed_ = true;
}

} // namespace bzf::lv2
