// An output written to a hidden file beside its target and renamed over it
// only once complete, so a failure (or an interrupt) leaves no partial file.
#pragma once

#include <string>

namespace bzf::lv2 {

class OutputFile
{
public:
    // Creates the hidden file now: a missing or unwritable folder fails
    // before any work is done. Throws HostError.
    explicit OutputFile(const std::string& target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }
    void commit();

private:
    std::string target_;
    std::string path_;
    bool committed_ = false;
};

} // namespace bzf::lv2
