#include "shell/SettingsReader.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brantix::settings
{

namespace
{
// Length of the well-formed UTF-8 sequence at text[i], or 0: no overlong
// forms, no surrogates, nothing past U+10FFFF.
size_t sequenceLength (const unsigned char* text, size_t size, size_t i) noexcept
{
    const auto lead = text[i];
    size_t length = 0;
    uint32_t lowest = 0;

    if (lead < 0x80)                         { return 1; }
    else if (lead >= 0xc2 && lead <= 0xdf)   { length = 2; lowest = 0x80; }
    else if (lead >= 0xe0 && lead <= 0xef)   { length = 3; lowest = 0x800; }
    else if (lead >= 0xf0 && lead <= 0xf4)   { length = 4; lowest = 0x10000; }
    else                                     { return 0; }

    if (i + length > size)
        return 0;

    auto code = (uint32_t) (lead & (0x7f >> length));
    for (size_t k = 1; k < length; ++k)
    {
        const auto next = text[i + k];
        if ((next & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3fu);
    }

    const bool valid = code >= lowest && ! (code >= 0xd800 && code <= 0xdfff) && code <= 0x10ffff;
    return valid ? length : 0;
}

// How many bytes from the start are well-formed UTF-8.
size_t validUtf8Length (const unsigned char* text, size_t size) noexcept
{
    size_t i = 0;
    while (i < size)
    {
        if (text[i] < 0x80)
        {
            // Eight bytes at a time while they are all ASCII.
            uint64_t word = 0;
            while (i + 8 <= size && (std::memcpy (&word, text + i, 8), (word & 0x8080808080808080ull) == 0))
                i += 8;
            while (i < size && text[i] < 0x80)
                ++i;
            continue;
        }
        const auto length = sequenceLength (text, size, i);
        if (length == 0)
            break;
        i += length;
    }
    return i;
}
} // namespace

std::string sanitisedUtf8 (const unsigned char* text, size_t size)
{
    std::string out;
    out.reserve (size);

    for (size_t i = 0; i < size;)
    {
        // Well-formed runs go in whole.
        const auto valid = validUtf8Length (text + i, size - i);
        out.append (reinterpret_cast<const char*> (text + i), valid);
        i += valid;
        if (i < size)
        {
            out += "\xef\xbf\xbd"; // U+FFFD
            ++i;
        }
    }
    return out;
}

std::optional<Element> readSettingsEnvelope (const void* data, int sizeInBytes)
{
    constexpr uint32_t magic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto length = (int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    // The text ends at the first zero byte, as a string of the framework
    // does; no byte sequence can hide one, so it is cut before the passes over the text.
    auto size = (size_t) std::min (sizeInBytes - 8, length);
    if (const auto* zero = std::memchr (bytes + 8, 0, size))
        size = (size_t) (static_cast<const unsigned char*> (zero) - (bytes + 8));

    // Most texts are well-formed UTF-8 and are read where they lie.
    const auto* text = bytes + 8;
    if (validUtf8Length (text, size) == size)
        return readTopElement (std::string_view (reinterpret_cast<const char*> (text), size));
    return readTopElement (sanitisedUtf8 (text, size));
}

} // namespace brantix::settings
