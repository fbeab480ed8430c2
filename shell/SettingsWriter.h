#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

// Writing the settings document exactly as the framework's XML writer and
// copyXmlToBinary do, without building an element: the element's attribute
// list looks every name up, which makes a large document quadratic.
namespace brantix::settings
{
// The default header and the space after it, as the framework writes a
// single-line document.
inline constexpr const char* documentHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// Appends ` name="value"`: the name as it is, the value escaped as the
// framework escapes attribute values.
void appendAttribute (std::string& text, const juce::String& name, const juce::String& value);

// Replaces dest with the envelope: magic number, length, the text, a zero byte.
void writeEnvelope (const std::string& text, juce::MemoryBlock& dest);
} // namespace brantix::settings
