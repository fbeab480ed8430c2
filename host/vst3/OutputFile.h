// An output written to a hidden file beside its target and renamed over it
// only once complete, so a failed or interrupted command leaves no partial file.
#pragma once

#include <string>

namespace bzf::vst3 {

class OutputFile
{
public:
    // Creates the hidden file; throws HostError when it cannot.
    explicit OutputFile(const std::string& target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }
    // Renames the finished file onto the target; throws HostError.
    void commit();

private:
    std::string target_;
    std::string path_;
    bool committed_ = false;
};

} // namespace bzf::vst3
