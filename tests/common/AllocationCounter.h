#pragma once

#include <atomic>

// Linking AllocationCounter.cpp into a test binary replaces the global allocation
// functions of that whole binary; allocations are counted only inside `during`.
namespace AllocationCounter
{
extern std::atomic<bool> counting;
extern std::atomic<int> allocations;

// Runs body with counting on and returns the number of allocations it made.
template <typename Body>
int during (Body&& body)
{
    allocations = 0;
    counting = true;
    body();
    counting = false;
    return allocations.load();
}
} // namespace AllocationCounter
