/*
 * Builds the bytes of a saved settings document: callers append each attribute to one growing
 * string with the framework's escaping, then writeEnvelope copies the finished text into the
 * binary envelope.
 */
#include "shell/SettingsWriter.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace brantix::settings
{

namespace
{
// The characters the framework writes as they are; every other one becomes
// an entity or a decimal character reference (non-ASCII included).
constexpr bool isWrittenAsIs (uint32_t c) noexcept
{
    // Non-ASCII is never written raw, so a value such as "é" comes out as "&#233;".
    if (c >= 128)
        return false;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    for (const char legal : std::string_view (" .,;:-()_+=?!$#@[]/|*%~{}'\\"))
        if (c == (uint32_t) legal)
            return true;
    return false;
}

void appendEscaped (std::string& text, const juce::String& value)
{
    for (auto t = value.getCharPointer();;)
    {
        // Steps through whole code points of the string, not bytes, so each reference names the
        // full character.
        const auto c = (uint32_t) t.getAndAdvance();
        if (c == 0)
            return;

        if (isWrittenAsIs (c))
            text += (char) c;
        else if (c == '&')
            text += "&amp;";
        else if (c == '"')
            text += "&quot;";
        else if (c == '>')
            text += "&gt;";
        else if (c == '<')
            text += "&lt;";
        else
            text.append ("&#").append (std::to_string ((int) c)).append (";");
    }
}
} // namespace

void appendAttribute (std::string& text, const juce::String& name, const juce::String& value)
{
    text += ' ';
    // The name goes in unescaped; callers pass parameter IDs and carried keys.
    text.append (name.toRawUTF8(), name.getNumBytesAsUTF8());
    text += "=\"";
    appendEscaped (text, value);
    text += '"';
}

void writeEnvelope (const std::string& text, juce::MemoryBlock& dest)
{
    constexpr uint32_t magic = 0x21324356;
    const auto length = (uint32_t) text.size();

    // Nine extra bytes: four of magic, four of length and the closing zero, which the length
    // leaves out; 100 bytes of text give a 109-byte block whose length field reads 100.
    dest.setSize (text.size() + 9);
    auto* bytes = static_cast<char*> (dest.getData());
    for (int i = 0; i < 4; ++i)
    {
        // Both numbers are written low byte first, whatever the machine's byte order.
        bytes[i] = (char) (magic >> (8 * i));
        bytes[4 + i] = (char) (length >> (8 * i));
    }
    std::memcpy (bytes + 8, text.data(), text.size());
    bytes[8 + text.size()] = 0;
}

} // namespace brantix::settings
