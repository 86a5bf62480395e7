#pragma once

#include <cstdint>

// Counts heap allocations of one thread while it is marked: linking
// HeapAllocations.cpp replaces malloc and its relatives in the whole program,
// so JUCE's heap blocks count as well as operator new.
namespace HeapAllocations
{
// Marks the calling thread for the lifetime of the object.
class Watch
{
public:
    Watch();
    ~Watch();
    Watch (const Watch&) = delete;
    Watch& operator= (const Watch&) = delete;
};

// Allocations made by marked threads so far.
std::uint64_t count();

// Prints the call stack of the first allocation on a marked thread to stderr.
void traceFirst();
} // namespace HeapAllocations
