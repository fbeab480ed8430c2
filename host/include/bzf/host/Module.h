// A loaded VST2 module: the shared library and its entry point.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <pluginterfaces/vst2.x/aeffectx.h>

namespace bzf::host {

// Every failure the host reports to its caller (load errors, bad files, bad
// arguments). The message is a single line meant for the user.
class HostError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using VstEntryProc = AEffect* (VSTCALLBACK*) (audioMasterCallback);

class Module
{
public:
    // Loads the library and resolves "VSTPluginMain", or the legacy "main".
    // Throws HostError with a one-line reason.
    static std::unique_ptr<Module> load(const std::string& path);

    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    VstEntryProc entry() const { return entry_; }
    // Which symbol the entry point came from.
    const std::string& entryName() const { return entryName_; }
    const std::string& path() const { return path_; }

private:
    Module() = default;

    void* handle_ = nullptr;
    VstEntryProc entry_ = nullptr;
    std::string entryName_;
    std::string path_;
};

} // namespace bzf::host
