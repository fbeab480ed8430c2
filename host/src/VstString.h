// Fixed-size string fields of the VST2 records.
#pragma once

#include <algorithm>
#include <cstring>

namespace bzf::host
{

// The buffers plug-ins write their strings into: far beyond the documented
// limits, which plug-ins often overrun.
inline constexpr std::size_t kStringBufferSize = 512;

// Copies src into a field of capacity bytes, cut short and always terminated.
inline void copyString (void* dest, const char* src, std::size_t capacity)
{
    if (dest == nullptr)
        return;
    auto* d = static_cast<char*> (dest);
    std::size_t n = std::min (std::strlen (src), capacity - 1);
    std::memcpy (d, src, n);
    d[n] = '\0';
}

} // namespace bzf::host
