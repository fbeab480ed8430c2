// Global allocation functions that count what a thread allocates and frees
// while it watches. An executable that links CountingAllocator.cpp runs all
// its code on them; one that exports them (ENABLE_EXPORTS) also counts what
// the modules it loads allocate.
#pragma once

#include <cstddef>

namespace counting_allocator
{

struct Counts
{
    long allocations = 0, releases = 0;
    std::size_t largest = 0; // the largest single request, in bytes
};

void start();
Counts stop();

// What the calling thread allocates and frees while f runs.
template <typename F>
Counts during (F&& f)
{
    start();
    f();
    return stop();
}

} // namespace counting_allocator
