#pragma once

#include <atomic>
#include <initializer_list>

// Which build of a kernel runs, by its lane width: the widest that the
// processor runs, decided when the program loads (so that no audio thread meets
// a guarded initialisation), and selectable among those it runs (for tests).
// The last width given is the fallback where none runs: the scalar build's,
// which runs everywhere.
class BlockLoopChoice
{
public:
    using Runs = bool (*) (int width) noexcept;

    BlockLoopChoice (Runs processorRuns, std::initializer_list<int> widestFirst) noexcept : runs (processorRuns)
    {
        for (const int width : widestFirst)
        {
            chosen.store (width, std::memory_order_relaxed);
            if (runs (width))
                break;
        }
    }

    int width() const noexcept { return chosen.load (std::memory_order_relaxed); }

    // False, and nothing changed, for a width the processor does not run.
    bool select (int width) noexcept
    {
        if (! runs (width))
            return false;
        chosen.store (width, std::memory_order_relaxed);
        return true;
    }

private:
    Runs runs;
    std::atomic<int> chosen { 0 };
};
