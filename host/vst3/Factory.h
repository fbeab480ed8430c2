// What a VST3 module's class factory lists, read straight from its
// GetPluginFactory export (the framework's host keeps the raw class IDs to itself).
#pragma once

#include <string>
#include <vector>

namespace bzf::vst3 {

// The SDK's class categories of an effect's processor and its controller.
inline constexpr const char* kAudioModuleClass = "Audio Module Class";
inline constexpr const char* kControllerClass = "Component Controller Class";

struct FactoryClass
{
    std::string classId; // 32 hex digits, as the SDK's FUID prints it on every platform
    std::string category; // "Audio Module Class", "Component Controller Class", ...
    std::string name;
    // From the second-generation class info; empty when the factory has none.
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
};

struct FactoryInfo
{
    std::string vendor;
    std::string url;
    std::string email;
    std::vector<FactoryClass> classes;

    // The first class of this category, or nullptr.
    const FactoryClass* find(const std::string& category) const;
};

// Reads the factory of a module binary that is already loaded and initialised
// (by the framework's host) in this process. Throws HostError.
FactoryInfo readFactory(const std::string& binaryPath);

} // namespace bzf::vst3
