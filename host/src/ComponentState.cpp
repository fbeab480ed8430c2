#include "bzf/host/ComponentState.h"

#include <cstring>

namespace bzf::host {

namespace {

constexpr char kIdentifier[] = "JUCEPrivateData";
constexpr std::size_t kIdentifierSize = sizeof(kIdentifier) - 1;

std::uint64_t readLittleEndian64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

} // namespace

ComponentState splitComponentState(const std::vector<std::uint8_t>& state)
{
    ComponentState result;
    result.document = state;
    const std::size_t size = state.size();
    // The wrapper only checks the identifier; a tail is only taken here when
    // its sizes fit and the zero marker is in place, so a truncated or foreign
    // state is left whole.
    if (size < kIdentifierSize + 16
        || std::memcmp(state.data() + size - kIdentifierSize, kIdentifier, kIdentifierSize) != 0)
        return result;
    const std::uint64_t dataSize = readLittleEndian64(state.data() + size - kIdentifierSize - 8);
    if (dataSize > size - kIdentifierSize - 16)
        return result;
    const std::size_t dataStart = size - kIdentifierSize - 8 - static_cast<std::size_t>(dataSize);
    const std::size_t documentEnd = dataStart - 8;
    if (readLittleEndian64(state.data() + documentEnd) != 0)
        return result;

    result.document.assign(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(documentEnd));
    result.wrapperData.assign(state.begin() + static_cast<std::ptrdiff_t>(dataStart),
                              state.begin() + static_cast<std::ptrdiff_t>(dataStart + dataSize));
    result.hasWrapperTail = true;
    return result;
}

} // namespace bzf::host
