#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <sys/mman.h>
 #include <unistd.h>
#endif

// Bytes that end where readable memory ends: the page after them can be neither read
// nor written, so touching one byte past them faults in any build, not only under
// AddressSanitizer (whose heap guard the plain builds lack).
class GuardedBytes
{
public:
    GuardedBytes (std::initializer_list<std::uint8_t> bytes)
    {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo (&info);
        pageSize = info.dwPageSize;
        pages = static_cast<std::uint8_t*> (VirtualAlloc (nullptr, 2 * pageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD previous = 0;
        VirtualProtect (pages + pageSize, pageSize, PAGE_NOACCESS, &previous);
#else
        pageSize = static_cast<std::size_t> (sysconf (_SC_PAGESIZE));
        pages = static_cast<std::uint8_t*> (mmap (nullptr, 2 * pageSize, PROT_READ | PROT_WRITE,
                                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect (pages + pageSize, pageSize, PROT_NONE);
#endif
        count = bytes.size();
        if (count > 0)
            std::memcpy (begin(), bytes.begin(), count);
    }

    ~GuardedBytes()
    {
#if defined(_WIN32)
        VirtualFree (pages, 0, MEM_RELEASE);
#else
        munmap (pages, 2 * pageSize);
#endif
    }

    GuardedBytes (const GuardedBytes&) = delete;
    GuardedBytes& operator= (const GuardedBytes&) = delete;

    std::uint8_t* begin() const { return end() - count; }
    std::uint8_t* end() const { return pages + pageSize; }
    int size() const { return static_cast<int> (count); }

private:
    std::uint8_t* pages = nullptr;
    std::size_t pageSize = 0, count = 0;
};
