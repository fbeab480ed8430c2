#pragma once

#include <atomic>

namespace brantix
{
// A value that one thread writes and another reads now and then (the editor
// showing engine state). Every access is a relaxed atomic, which costs nothing
// on the platforms we ship for and keeps thread sanitizers informed; a
// read-modify-write is two accesses, which is fine for a single writer.
template <typename T>
class Relaxed
{
public:
    constexpr Relaxed (T initial = T {}) noexcept : value (initial) {}
    Relaxed (const Relaxed& other) noexcept : value (other.load()) {}
    Relaxed& operator= (const Relaxed& other) noexcept { store (other.load()); return *this; }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T v) noexcept { value.store (v, std::memory_order_relaxed); }

    operator T() const noexcept { return load(); }
    Relaxed& operator= (T v) noexcept { store (v); return *this; }
    Relaxed& operator+= (T v) noexcept { store (load() + v); return *this; }
    Relaxed& operator-= (T v) noexcept { store (load() - v); return *this; }

private:
    std::atomic<T> value;
};
} // namespace brantix
