/*
 * Pulls XML text out of a settings chunk made of a 4-byte little-endian magic, a 4-byte
 * little-endian length and then the text, and reads the attributes of the document's root element
 * with a small hand scanner. parameterIdsFromChunk chains both steps and takes the first numParams
 * attribute names as parameter IDs when all their values are numbers. isSettingsDocumentFor chains
 * them too, but only asks whether any numeric attribute carries one of the given IDs. Malformed or
 * unexpected input gives nullopt, an empty vector or false.
 */
#include "bzf/host/SettingsChunk.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace bzf::host {

std::optional<std::string> xmlFromChunk(const std::vector<std::uint8_t>& chunk)
{
    if (chunk.size() < 8)
        return std::nullopt;
    // Bytes are assembled little-endian whatever the host byte order: bytes 01 02 03 04 give
    // 0x04030201.
    const std::uint32_t magic = static_cast<std::uint32_t>(chunk[0]) | static_cast<std::uint32_t>(chunk[1]) << 8
                              | static_cast<std::uint32_t>(chunk[2]) << 16 | static_cast<std::uint32_t>(chunk[3]) << 24;
    if (magic != kXmlChunkMagic)
        return std::nullopt;
    const std::uint32_t length = static_cast<std::uint32_t>(chunk[4]) | static_cast<std::uint32_t>(chunk[5]) << 8
                               | static_cast<std::uint32_t>(chunk[6]) << 16 | static_cast<std::uint32_t>(chunk[7]) << 24;
    // Comparing against size minus 8 avoids adding to a possibly huge length; size is at least 8
    // here, so the subtraction cannot wrap, and a 20-byte chunk allows a length of up to 12.
    if (length > chunk.size() - 8)
        return std::nullopt;
    // The length may or may not count the terminating zero.
    const char* text = reinterpret_cast<const char*>(chunk.data() + 8);
    std::size_t n = 0;
    // Stops at the first zero or at length, whichever comes first: length 5 over "abc\0x" gives
    // "abc".
    while (n < length && text[n] != '\0')
        ++n;
    return std::string(text, n);
}

std::optional<std::vector<std::pair<std::string, std::string>>> rootAttributes(const std::string& xml)
{
    std::size_t i = 0;
    const std::size_t n = xml.size();
    auto skipSpace = [&] {
        while (i < n && std::isspace(static_cast<unsigned char>(xml[i])))
            ++i;
    };
    auto startsWith = [&](const char* s) { return xml.compare(i, std::strlen(s), s) == 0; };
    auto skipPast = [&](const char* s) {
        const std::size_t at = xml.find(s, i);
        // A missing terminator moves i to the end, so the root check below fails with nullopt.
        i = at == std::string::npos ? n : at + std::strlen(s);
    };

    // UTF-8 byte order mark, prolog, comments and doctype before the root.
    if (startsWith("\xEF\xBB\xBF"))
        i += 3;
    for (;;)
    {
        skipSpace();
        if (startsWith("<?"))
            skipPast("?>");
        else if (startsWith("<!--"))
            skipPast("-->");
        else if (startsWith("<!"))
            skipPast(">");
        else
            break;
    }
    if (i >= n || xml[i] != '<')
        return std::nullopt;
    ++i;
    // Bytes with the high bit set are accepted, so UTF-8 names pass through unchecked.
    auto isNameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':'
            || (static_cast<unsigned char>(c) & 0x80) != 0;
    };
    const std::size_t tagStart = i;
    while (i < n && isNameChar(xml[i]))
        ++i;
    if (i == tagStart)
        return std::nullopt;

    std::vector<std::pair<std::string, std::string>> attributes;
    for (;;)
    {
        skipSpace();
        if (i >= n)
            return std::nullopt; // unterminated tag
        // A self-closing root such as <s a="1"/> still returns its attributes.
        if (xml[i] == '>' || startsWith("/>"))
            return attributes;
        const std::size_t nameStart = i;
        while (i < n && isNameChar(xml[i]))
            ++i;
        if (i == nameStart)
            return std::nullopt;
        std::string name = xml.substr(nameStart, i - nameStart);
        skipSpace();
        if (i >= n || xml[i] != '=')
            return std::nullopt;
        ++i;
        skipSpace();
        if (i >= n || (xml[i] != '"' && xml[i] != '\''))
            return std::nullopt;
        // The value runs to the next quote of the same kind, so the other kind may appear inside
        // it; entities such as &amp; are kept as written.
        const char quote = xml[i++];
        const std::size_t end = xml.find(quote, i);
        if (end == std::string::npos)
            return std::nullopt;
        // Order is kept and duplicate names stay as separate entries.
        attributes.emplace_back(std::move(name), xml.substr(i, end - i));
        i = end + 1;
    }
}

namespace {

bool isNumber(const std::string& value)
{
    char* end = nullptr;
    std::strtod(value.c_str(), &end);
    // The whole string must parse: "1 " fails on the trailing space, the empty string fails, and
    // leading whitespace is accepted by strtod.
    return !value.empty() && end != value.c_str() && *end == '\0';
}

} // namespace

// With numParams 2 and root <s gain="0.5" mix="1" name="x"> the result is {"gain", "mix"};
// attributes past numParams are never checked.
std::vector<std::string> parameterIdsFromChunk(const std::vector<std::uint8_t>& chunk, int numParams)
{
    if (numParams <= 0)
        return {};
    const auto xml = xmlFromChunk(chunk);
    if (!xml)
        return {};
    const auto attributes = rootAttributes(*xml);
    // Fewer attributes than parameters cannot give a full mapping, so the result is empty.
    if (!attributes || attributes->size() < static_cast<std::size_t>(numParams))
        return {};

    std::vector<std::string> ids;
    for (int p = 0; p < numParams; ++p)
    {
        const auto& [name, value] = (*attributes)[static_cast<std::size_t>(p)];
        // Parameter attributes carry numbers; anything else means the root
        // holds other state and the mapping would be a guess.
        if (!isNumber(value))
            return {};
        ids.push_back(name);
    }
    return ids;
}

bool isSettingsDocumentFor(const std::vector<std::uint8_t>& chunk, const std::vector<std::string>& ids)
{
    const auto xml = xmlFromChunk(chunk);
    const auto attributes = xml ? rootAttributes(*xml) : std::nullopt;
    if (!attributes)
        return false;
    // Each attribute costs a linear search of ids.
    for (const auto& [name, value] : *attributes)
        if (isNumber(value) && std::find(ids.begin(), ids.end(), name) != ids.end())
            return true;
    return false;
}

} // namespace bzf::host
