// Parameter IDs from a plug-in state chunk of the form
//   "VC2!" magic, 32-bit little-endian length, UTF-8 XML text, a zero byte,
// whose root element's first numParams attributes are the parameter IDs in
// host order, each with a numeric value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bzf::host {

inline constexpr std::uint32_t kXmlChunkMagic = 0x21324356; // "VC2!" as stored

// The XML text inside the envelope, or nothing if the bytes are not one.
std::optional<std::string> xmlFromChunk(const std::vector<std::uint8_t>& chunk);

// The attributes of the root element in document order, or nothing if the
// text has no parsable root element.
std::optional<std::vector<std::pair<std::string, std::string>>> rootAttributes(const std::string& xml);

// The parameter IDs by host index; empty when the chunk is not of this form
// (fewer attributes than parameters, non-numeric values, no envelope...).
std::vector<std::string> parameterIdsFromChunk(const std::vector<std::uint8_t>& chunk, int numParams);

// Whether the bytes can be a settings document of a module whose parameters
// have these IDs: the XML envelope around a root element that carries at
// least one of them with a numeric value. A document of an older or newer
// version passes; another plug-in's state or any other file does not.
bool isSettingsDocumentFor(const std::vector<std::uint8_t>& chunk, const std::vector<std::string>& ids);

} // namespace bzf::host
