/*
 * Replaces every global operator new and delete form in the binary with versions built on malloc
 * and free, or on the platform's aligned pair. Each new counts one allocation while the counting
 * flag is on, and no delete changes the count. Each delete releases a block with the function that
 * matches how it was allocated.
 */
#include "tests/common/AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace AllocationCounter
{
std::atomic<bool> counting { false };
std::atomic<int> allocations { 0 };
} // namespace AllocationCounter

namespace
{
void count()
{
    // Relaxed ordering is enough because only the count itself is read afterwards, once during()
    // has switched counting off.
    if (AllocationCounter::counting.load (std::memory_order_relaxed))
        AllocationCounter::allocations.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (std::size_t size)
{
    count();
    // malloc(0) may return null without failing, so asking for at least one byte makes a null mean
    // real failure, which new must report by throwing.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Windows' C library has no aligned_alloc: aligned blocks come from, and go back
// to, its own pair of functions.
#if defined(_WIN32)
void* alignedBlock (std::size_t align, std::size_t size) { return _aligned_malloc (size, align); }
void freeAligned (void* p) { _aligned_free (p); }
#else
void* alignedBlock (std::size_t align, std::size_t size) { return std::aligned_alloc (align, size); }
void freeAligned (void* p) { std::free (p); }
#endif

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    count();
    // An alignment below a pointer's size is raised to it, and the size is rounded up to a
    // multiple of the alignment, as aligned_alloc requires; for example, 40 bytes at 32 becomes
    // (40 + 31) / 32 * 32 = 64.
    const auto align = std::max ((std::size_t) alignment, sizeof (void*));
    if (void* p = alignedBlock (align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms turn the bad_alloc from allocate into a null result.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
// Aligned blocks go back through freeAligned, because a block from _aligned_malloc cannot be
// released with free.
void operator delete (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
