/*
 * Converts between bytes and the "<count>.<digits>" state text. Bits are packed least significant
 * first into six-bit digits, each looked up by its value as an index into kDigits. Decoding
 * accepts only a decimal count of 1 to 10 characters, no larger than kMaxBytes, followed by
 * exactly digitCount(count) valid digits.
 */
#include "StateString.h"

#include <cstring>

namespace bzf::lv2 {

namespace {

const char kDigits[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
constexpr std::size_t kMaxBytes = 1u << 30;

// Digits needed for a byte count, rounded up: 1 byte takes 2 digits, 3 bytes take 4.
std::size_t digitCount(std::size_t bytes) { return (bytes * 8 + 5) / 6; }

} // namespace

std::string encodeStateString(const std::vector<std::uint8_t>& bytes)
{
    std::string text = std::to_string(bytes.size()) + ".";
    text.reserve(text.size() + digitCount(bytes.size()));
    std::uint32_t bits = 0;
    int held = 0;
    for (const std::uint8_t b : bytes)
    {
        bits |= static_cast<std::uint32_t>(b) << held;
        // Emits every full six-bit group; leftover bits wait in bits for the next byte.
        for (held += 8; held >= 6; held -= 6, bits >>= 6)
            text += kDigits[bits & 63];
    }
    // A partial last group becomes one more digit; one byte leaves 2 bits after its first digit.
    if (held > 0)
        text += kDigits[bits & 63];
    return text;
}

std::optional<std::vector<std::uint8_t>> decodeStateString(const std::string& text)
{
    const auto dot = text.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 10)
        return std::nullopt;
    std::size_t size = 0;
    for (std::size_t i = 0; i < dot; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        size = size * 10 + static_cast<std::size_t>(text[i] - '0');
    }
    if (size > kMaxBytes || text.size() - dot - 1 != digitCount(size))
        return std::nullopt;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    std::uint32_t bits = 0;
    int held = 0;
    for (std::size_t i = dot + 1; i < text.size(); ++i)
    {
        // The null check stops strchr from matching the table's own terminator.
        const char* at = text[i] == '\0' ? nullptr : std::strchr(kDigits, text[i]);
        if (at == nullptr)
            return std::nullopt;
        bits |= static_cast<std::uint32_t>(at - kDigits) << held;
        // The size limit keeps the padding bits of the last digit from turning into an extra byte.
        for (held += 6; held >= 8 && bytes.size() < size; held -= 8, bits >>= 8)
            bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    }
    return bytes;
}

} // namespace bzf::lv2
