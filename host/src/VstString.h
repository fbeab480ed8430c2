// Fixed-size string fields of the VST2 records.
#pragma once

#include <algorithm>
#include <cstring>

namespace bzf::host {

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
