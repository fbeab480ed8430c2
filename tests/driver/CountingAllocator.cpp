/*
 * Replaces every global operator new and delete with versions that allocate through malloc or
 * aligned_alloc and free through free. Between start and stop, they count the allocations, frees
 * and largest request made on the calling thread. The counts and the watching flag are
 * thread_local, so other threads never touch them.
 */
#include "CountingAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool watching = false;
thread_local counting_allocator::Counts counts;

void note (std::size_t size)
{
    if (watching)
    {
        ++counts.allocations;
        counts.largest = std::max (counts.largest, size);
    }
}

void* allocate (std::size_t size)
{
    note (size);
    // A zero-byte new still needs a distinct non-null pointer, so it asks malloc for one byte; a
    // null result becomes bad_alloc, as new requires.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    note (size);
    const auto a = (std::size_t) alignment;
    // aligned_alloc takes a size that is a multiple of the alignment: 100 bytes at 64-byte
    // alignment asks for 128.
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

void release (void* p)
{
    // Only non-null frees count, since deleting null frees nothing.
    if (watching && p != nullptr)
        ++counts.releases;
    std::free (p);
}
} // namespace

namespace counting_allocator
{
void start()
{
    // The counts are reset before watching turns on, so one window's figures never carry into the
    // next.
    counts = {};
    watching = true;
}

Counts stop()
{
    watching = false;
    return counts;
}
} // namespace counting_allocator

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every delete form hands the pointer to free, which also releases aligned_alloc memory; the size
// and alignment arguments are ignored.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
