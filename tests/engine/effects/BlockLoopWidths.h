#pragma once

#include "engine/effects/BbdLine.h"
#include "engine/effects/FdnReverb.h"
#include "engine/simd/RunningWidth.h"

#include <gtest/gtest.h>

#include <vector>

// The builds of the kernels, each by its width (16: AVX-512, 8: AVX2, 1:
// scalar), for running a test on each that this processor runs. Every kernel
// runs the one build that quor::simd::runningWidth gives; BlockLoops<Loops>
// names the kernel a test is about.
constexpr int blockLoopWidths[] { 16, 8, 1 };

struct RunningBuild
{
    static int chosen() { return quor::simd::runningWidth(); }
    static bool select (int width) { return quor::simd::selectRunningWidth (width); }
};

template <typename Loops>
struct BlockLoops;

template <>
struct BlockLoops<BbdLine> : RunningBuild
{
    static constexpr const char* name = "delay line";
};

template <>
struct BlockLoops<quor::FdnReverb> : RunningBuild
{
    static constexpr const char* name = "reverb";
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
