#pragma once

#include <string>

namespace bzf::tool {

// An output file written to a hidden file beside the target and renamed over
// it only once complete, so that no command leaves a partial file behind; a
// signal removes it on the way out. One at a time per process.
class TempOutput
{
public:
    // Throws HostError when the target is no file name or its folder cannot
    // take a file.
    explicit TempOutput(const std::string& target);
    ~TempOutput();
    TempOutput(const TempOutput&) = delete;
    TempOutput& operator=(const TempOutput&) = delete;

    const std::string& path() const { return path_; }

    // Renames the finished file over the target; throws HostError.
    void commit();

private:
    std::string target_;
    std::string path_;
    bool committed_ = false;
};

} // namespace bzf::tool
