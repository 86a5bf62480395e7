#pragma once

#include "engine/effects/BbdLine.h"

#include <gtest/gtest.h>

#include <vector>

// The delay lines' block loops that this processor runs (8: AVX-512F, 4: AVX2,
// 0: `process` per sample), for running a test on each in turn.
inline std::vector<int> runnableBlockLoopWidths()
{
    const int chosen = BbdLine::blockLoopWidth();
    std::vector<int> widths;
    for (const int width : { 8, 4, 0 })
        if (BbdLine::selectBlockLoopWidth (width))
            widths.push_back (width);
    BbdLine::selectBlockLoopWidth (chosen);
    return widths;
}

// Selects block loops for a scope and restores the processor's choice.
struct ScopedBlockLoopWidth
{
    explicit ScopedBlockLoopWidth (int width) : previous (BbdLine::blockLoopWidth())
    {
        EXPECT_TRUE (BbdLine::selectBlockLoopWidth (width)) << width;
    }

    ~ScopedBlockLoopWidth() { BbdLine::selectBlockLoopWidth (previous); }

    ScopedBlockLoopWidth (const ScopedBlockLoopWidth&) = delete;
    ScopedBlockLoopWidth& operator= (const ScopedBlockLoopWidth&) = delete;

    const int previous;
};
