#include "engine/simd/BlockLoopChoice.h"
#include "tests/engine/effects/BlockLoopWidths.h"
#include "tests/engine/ChunkLoopWidths.h"

#include <gtest/gtest.h>

namespace
{
// A processor that runs the widths 1 and 4 only.
bool runsFourOnly (int width) noexcept { return width == 1 || width == 4; }

TEST (BlockLoopChoice, StartsWithTheWidestRunnableWidthAndSelectsOnlyRunnableOnes)
{
    BlockLoopChoice choice { runsFourOnly, { 8, 4, 1 } };
    EXPECT_EQ (choice.width(), 4);

    for (const int unknown : { 8, 2, 0, -4 })
    {
        EXPECT_FALSE (choice.select (unknown)) << unknown;
        EXPECT_EQ (choice.width(), 4) << unknown;
    }
    EXPECT_TRUE (choice.select (1));
    EXPECT_EQ (choice.width(), 1);
    EXPECT_TRUE (choice.select (4));
    EXPECT_EQ (choice.width(), 4);
}

TEST (BlockLoopChoice, FallsBackToTheScalarBuildWhenNoWideWidthRuns)
{
    const BlockLoopChoice choice { [] (int width) noexcept { return width == 1; }, { 16, 8, 1 } };
    EXPECT_EQ (choice.width(), 1);
}

TEST (BlockLoopChoice, FallsBackToTheLastWidthGivenWhenNoneRuns)
{
    const BlockLoopChoice choice { [] (int) noexcept { return false; }, { 16, 8, 1 } };
    EXPECT_EQ (choice.width(), 1);
}

// The delay lines', the reverb's and the voice's choices on this processor.
template <typename Loops>
class KernelBuilds : public testing::Test
{
};

using EngineKernels = testing::Types<BbdLine, quor::FdnReverb, MSynthVoice>;
TYPED_TEST_SUITE (KernelBuilds, EngineKernels);

TYPED_TEST (KernelBuilds, AreSelectableOnlyWhereTheProcessorRunsThem)
{
    using Loops = BlockLoops<TypeParam>;
    const int chosen = Loops::chosen();
    const auto widths = runnableBlockLoopWidths<TypeParam>();
    ASSERT_FALSE (widths.empty()) << Loops::name;
    EXPECT_EQ (widths.front(), chosen);  // the widest runnable is the default
    EXPECT_EQ (widths.back(), 1);        // the scalar build runs everywhere

    for (const int unknown : { -4, 0, 2, 32 })
    {
        EXPECT_FALSE (Loops::select (unknown)) << unknown;
        EXPECT_EQ (Loops::chosen(), chosen) << unknown;
    }
    for (const int width : widths)
    {
        const ScopedBlockLoopWidth<TypeParam> blockLoops (width);
        EXPECT_EQ (Loops::chosen(), width);
    }
    EXPECT_EQ (Loops::chosen(), chosen);
}
} // namespace
