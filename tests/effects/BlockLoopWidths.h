#pragma once

#include "engine/effects/BbdLine.h"
#include "engine/effects/FdnReverb.h"

#include <gtest/gtest.h>

#include <vector>

// The builds of the delay lines' and the reverb's kernels, each by its width
// (16: AVX-512, 8: AVX2, 1: scalar), for running a test on each that this
// processor runs.
constexpr int blockLoopWidths[] { 16, 8, 1 };

template <typename Loops>
struct BlockLoops;

template <>
struct BlockLoops<BbdLine>
{
    static constexpr const char* name = "delay line";
    static int chosen() { return BbdLine::blockLoopWidth(); }
    static bool select (int width) { return BbdLine::selectBlockLoopWidth (width); }
};

template <>
struct BlockLoops<quor::FdnReverb>
{
    static constexpr const char* name = "reverb";
    static int chosen() { return quor::FdnReverb::blockLaneWidth(); }
    static bool select (int width) { return quor::FdnReverb::selectBlockLaneWidth (width); }
};

template <typename Loops = BbdLine>
std::vector<int> runnableBlockLoopWidths()
{
    const int chosen = BlockLoops<Loops>::chosen();
    std::vector<int> widths;
    for (const int width : blockLoopWidths)
        if (BlockLoops<Loops>::select (width))
            widths.push_back (width);
    BlockLoops<Loops>::select (chosen);
    return widths;
}

// Selects a build for a scope and restores the processor's choice.
template <typename Loops = BbdLine>
struct ScopedBlockLoopWidth
{
    explicit ScopedBlockLoopWidth (int width) : previous (BlockLoops<Loops>::chosen())
    {
        EXPECT_TRUE (BlockLoops<Loops>::select (width)) << width;
    }

    ~ScopedBlockLoopWidth() { BlockLoops<Loops>::select (previous); }

    ScopedBlockLoopWidth (const ScopedBlockLoopWidth&) = delete;
    ScopedBlockLoopWidth& operator= (const ScopedBlockLoopWidth&) = delete;

    const int previous;
};
