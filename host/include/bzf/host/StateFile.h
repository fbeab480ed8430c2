// What the host tools take as --state: a settings document, a whole VST3
// component state (the document and the wrapper's tail), or a .vstpreset
// holding one. All three tools decide here whether a file is the plug-in's, so
// that they refuse the same files with the same words.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bzf::host {

struct StateOwner
{
    std::string name; // in messages: "this module", "'<bundle>'", "<URI>"
    // The plug-in's parameter IDs; empty when its state is not a settings
    // document (then any state is handed over as it is).
    std::vector<std::string> parameterIds;
    // Whether a .vstpreset of this class ID is the plug-in's.
    std::function<bool(const std::string& classId)> ownsClassId;
};

struct StateFile
{
    // As a VST3 host gives it to IComponent::setState.
    std::vector<std::uint8_t> componentState;
    // The settings document alone, as the VST2 chunk and the LV2 state hold it.
    std::vector<std::uint8_t> document;
    // The whole file when it is a .vstpreset; empty otherwise.
    std::vector<std::uint8_t> vstPreset;
};

// The file's bytes, unchecked; throws HostError when it cannot be read or is empty.
std::vector<std::uint8_t> readStateBytes(const std::string& path);

// Throws HostError with one line when the file cannot be read, is empty, is
// a damaged .vstpreset or one of another class, or is not a settings document
// of the owner.
StateFile readStateFile(const std::string& path, const StateOwner& owner);

} // namespace bzf::host
