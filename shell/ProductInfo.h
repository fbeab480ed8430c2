#pragma once

// The product's identity, shared by the processor, the saved settings and the
// editor. The VST identity (unique ID, version code, category) is configured
// in the build.
namespace brantix
{
inline constexpr const char* productName = "Brantix Zephrin Filter";
inline constexpr const char* vendorName = "Brantix";

// The product's own version number: written into every saved document and
// shown in the editor. Unrelated to the VST version code 0x00010000.
inline constexpr int productVersion = 229;
} // namespace brantix
