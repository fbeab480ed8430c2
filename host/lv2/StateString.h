// The text form in which JUCE's LV2 wrapper keeps a plug-in's state: the
// framework's own base-64 ("<byte count>.<digits>", six bits a digit, least
// significant bits first, digits ".A-Za-z0-9+"), not RFC 4648.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bzf::lv2 {

std::string encodeStateString(const std::vector<std::uint8_t>& bytes);
// Nothing unless the text is exactly one well-formed encoding.
std::optional<std::vector<std::uint8_t>> decodeStateString(const std::string& text);

} // namespace bzf::lv2
