/*
 * Reads the container layout of a VST3 preset file. It has a 48-byte header (the magic, 4 unread
 * bytes, a 32-character class ID and the 8-byte offset of a chunk list) and a "List" of 20-byte
 * entries, each with a four-byte ID, an offset and a size. readVstPreset checks every offset and
 * size against the buffer before copying the component and controller sections. It yields nothing
 * when a check fails or there is no component entry. The helpers test the magic, the file
 * extension ignoring case, and class IDs ignoring case.
 */
#include "bzf/host/VstPreset.h"

#include <cctype>
#include <cstring>

namespace bzf::host {

namespace {

constexpr std::size_t kHeaderSize = 4 + 4 + 32 + 8;
constexpr std::size_t kEntrySize = 4 + 8 + 8;

std::uint64_t readLittleEndian(const std::uint8_t* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

} // namespace

bool looksLikeVstPreset(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "VST3", 4) == 0;
}

std::optional<VstPreset> readVstPreset(const std::vector<std::uint8_t>& bytes)
{
    if (!looksLikeVstPreset(bytes) || bytes.size() < kHeaderSize)
        return std::nullopt;
    VstPreset preset;
    preset.classId.assign(reinterpret_cast<const char*>(bytes.data() + 8), 32);
    const std::uint64_t listAt = readLittleEndian(bytes.data() + 40, 8);
    // listAt is compared with the size first, so size - listAt cannot wrap. Then at least 8 bytes
    // must remain for the List tag and its count.
    if (listAt > bytes.size() || bytes.size() - listAt < 8 || std::memcmp(bytes.data() + listAt, "List", 4) != 0)
        return std::nullopt;
    const std::uint64_t count = readLittleEndian(bytes.data() + listAt + 4, 4);
    // Bounding count by the bytes left after the list header keeps every entry read inside the
    // buffer. For example, 48 bytes left allow at most 2 entries.
    if (count > (bytes.size() - listAt - 8) / kEntrySize)
        return std::nullopt;

    bool hasComponent = false;
    for (std::uint64_t e = 0; e < count; ++e)
    {
        const std::uint8_t* entry = bytes.data() + listAt + 8 + e * kEntrySize;
        const std::uint64_t offset = readLittleEndian(entry + 4, 8);
        const std::uint64_t size = readLittleEndian(entry + 12, 8);
        // Same wrap-free order as the list check. When two entries share an ID, the later one
        // overwrites the earlier one.
        if (offset > bytes.size() || size > bytes.size() - offset)
            return std::nullopt;
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
        const auto last = first + static_cast<std::ptrdiff_t>(size);
        if (std::memcmp(entry, "Comp", 4) == 0)
        {
            preset.component.assign(first, last);
            hasComponent = true;
        }
        else if (std::memcmp(entry, "Cont", 4) == 0)
            preset.controller.assign(first, last);
    }
    if (!hasComponent)
        return std::nullopt;
    return preset;
}

bool hasVstPresetExtension(const std::string& path)
{
    static const std::string extension = ".vstpreset";
    if (path.size() < extension.size())
        return false;
    for (std::size_t i = 0; i < extension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - extension.size() + i])) != extension[i])
            return false;
    return true;
}

bool sameClassId(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace bzf::host
