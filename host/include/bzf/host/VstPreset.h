// The .vstpreset file in which VST3 hosts keep a plug-in's preset:
//
//   "VST3" | int32 version (1) | class ID (32 ASCII hex digits) | int64 offset of the list
//   chunk data ...
//   "List" | int32 count | count x (4-char ID | int64 offset | int64 size)
//
// (integers little-endian). The "Comp" chunk is the component state, "Cont"
// the controller's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bzf::host {

struct VstPreset
{
    std::string classId; // as stored: 32 characters
    std::vector<std::uint8_t> component;
    std::vector<std::uint8_t> controller; // empty when the file has none
};

// Whether the bytes start as a .vstpreset does.
bool looksLikeVstPreset(const std::vector<std::uint8_t>& bytes);

// The class ID and chunks; nothing when the header, the list or a chunk's
// place does not fit the file, or there is no "Comp" chunk.
std::optional<VstPreset> readVstPreset(const std::vector<std::uint8_t>& bytes);

// Whether the path ends in ".vstpreset" (in any case).
bool hasVstPresetExtension(const std::string& path);

// Class IDs compare without regard to the case of their hex digits.
bool sameClassId(const std::string& a, const std::string& b);

} // namespace bzf::host
