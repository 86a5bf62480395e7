/*
 * Counts heap allocations on marked threads by replacing malloc, calloc, realloc, memalign,
 * aligned_alloc and posix_memalign. Each replacement calls note() and then forwards to glibc's own
 * allocator. The mark is a thread-local flag that Watch sets for its lifetime, and every marked
 * thread adds to one shared atomic counter that count() reads. After traceFirst(), the allocation
 * that takes the counter from zero to one also prints its call stack to stderr.
 */
#include "tests/common/HeapAllocations.h"

#include <atomic>
#include <cstddef>
#include <execinfo.h>
#include <unistd.h>

// glibc's own allocator, under the names it exports for wrappers like these.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);

namespace
{
// Each thread has its own mark, so unmarked threads allocate without being counted.
thread_local bool watched = false;
std::atomic<std::uint64_t> allocations { 0 };
std::atomic<bool> tracing { false };

void note()
{
    if (! watched)
        return;

    // fetch_add returns the previous value, so only the allocation that moves the count from 0 to
    // 1 can trace; relaxed order is enough because the counter is only read as a total.
    if (allocations.fetch_add (1, std::memory_order_relaxed) == 0 && tracing)
    {
        // The first one's call stack, once (backtrace may allocate itself).
        watched = false;
        void* frames[48];
        const auto depth = backtrace (frames, 48);
        backtrace_symbols_fd (frames, depth, STDERR_FILENO);
        watched = true;
    }
}
} // namespace

namespace HeapAllocations
{
Watch::Watch() { watched = true; }
Watch::~Watch() { watched = false; }
std::uint64_t count() { return allocations.load(); }
void traceFirst() { tracing = true; }
} // namespace HeapAllocations

extern "C"
{
void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    note();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    note();
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    note();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}
}
