/*
 * Tests how the kernel width is chosen. BlockLoopChoice is checked with injected predicates for
 * which widths run. wideBuildsFor is checked on hand-set CPUID and XCR0 values. This machine's
 * running width is checked against its own feature bits and, under GCC instruction-set builds,
 * against the compiler's detection. Finally, each engine kernel must start at its widest runnable
 * width and reject widths it cannot run.
 */
#include "engine/simd/BlockLoopChoice.h"
#include "engine/simd/InstructionSets.h"
#include "engine/simd/ProcessorFeatures.h"
#include "tests/engine/effects/BlockLoopWidths.h"
#include "tests/engine/voice/ChunkLoopWidths.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// A processor that runs the widths 1 and 4 only.
bool runsFourOnly (int width) noexcept { return width == 1 || width == 4; }

TEST (BlockLoopChoice, StartsWithTheWidestRunnableWidthAndSelectsOnlyRunnableOnes)
{
    // Widths are tried in the order given, so 8 is skipped as not runnable and the choice starts
    // at 4.
    BlockLoopChoice choice { runsFourOnly, { 8, 4, 1 } };
    EXPECT_EQ (choice.width(), 4);

    for (const int unknown : { 8, 2, 0, -4 })
    {
        // A failed select leaves the current width as it was.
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
    // With nothing runnable, the last width listed, 1, is used all the same.
    const BlockLoopChoice choice { [] (int) noexcept { return false; }, { 16, 8, 1 } };
    EXPECT_EQ (choice.width(), 1);
}

// The bits as the processor manuals give them. CPUID leaf 1, ECX:
constexpr std::uint32_t osxsave = 1u << 27, avx = 1u << 28;
// CPUID leaf 7, EBX:
constexpr std::uint32_t avx2 = 1u << 5, avx512f = 1u << 16, avx512dq = 1u << 17, avx512cd = 1u << 28,
                        avx512bw = 1u << 30, avx512vl = 1u << 31;
constexpr std::uint32_t avx512Subsets = avx512f | avx512dq | avx512cd | avx512bw | avx512vl;
// XCR0: x87, SSE and YMM state; AVX-512's opmask, ZMM upper halves and ZMM16-31.
constexpr std::uint64_t x87State = 1, sseState = 2, ymmState = 4, avxState = x87State | sseState | ymmState;
constexpr std::uint64_t opmaskState = 32, zmmHighState = 64, zmm16State = 128;
constexpr std::uint64_t avx512State = avxState | opmaskState | zmmHighState | zmm16State;

TEST (WideBuildChoice, RunsASetOnlyWhereTheProcessorHasItAndTheSystemHasEnabledItsRegisters)
{
    struct Case
    {
        const char* what;
        std::uint32_t leaf1Ecx, leaf7Ebx;
        std::uint64_t xcr0;
        bool avx2, avx512;
    };
    // on sets both leaf-1 bits; everything sets AVX2 and all five AVX-512 subsets. The cases show
    // AVX2 needs on, AVX2 and the SSE and YMM state. AVX-512 also needs every subset plus the
    // opmask, ZMM upper-half and ZMM16-31 state. Extra XCR0 bits such as 0x200 change nothing.
    const std::uint32_t on = osxsave | avx, everything = avx2 | avx512Subsets;
    const Case cases[] = {
        { "AVX2 with its state", on, avx2, avxState, true, false },
        { "AVX2 and AVX-512 with all their state", on, everything, avx512State, true, true },
        { "protection keys' state beside it", on, everything, avx512State | 0x200, true, true },
        { "AVX-512 with the AVX state only", on, everything, avxState, true, false },
        { "no opmask state", on, everything, avx512State & ~opmaskState, true, false },
        { "no ZMM upper halves' state", on, everything, avx512State & ~zmmHighState, true, false },
        { "no ZMM16-31 state", on, everything, avx512State & ~zmm16State, true, false },
        { "no SSE state", on, everything, avx512State & ~sseState, false, false },
        { "no YMM state", on, everything, avx512State & ~ymmState, false, false },
        { "no state at all", on, everything, 0, false, false },
        { "OSXSAVE off", avx, everything, avx512State, false, false },
        { "AVX off", osxsave, everything, avx512State, false, false },
        { "no AVX2", on, avx512Subsets, avx512State, false, false },
        { "no AVX-512 F", on, everything & ~avx512f, avx512State, true, false },
        { "no AVX-512 CD", on, everything & ~avx512cd, avx512State, true, false },
        { "no AVX-512 DQ", on, everything & ~avx512dq, avx512State, true, false },
        { "no AVX-512 BW", on, everything & ~avx512bw, avx512State, true, false },
        { "no AVX-512 VL", on, everything & ~avx512vl, avx512State, true, false },
        { "nothing", 0, 0, 0, false, false },
    };
    for (const auto& c : cases)
    {
        // The three values are passed in the Case's order: leaf 1 ECX, leaf 7 EBX, XCR0.
        const auto builds = quor::simd::wideBuildsFor ({ c.leaf1Ecx, c.leaf7Ebx, c.xcr0 });
        EXPECT_EQ (builds.avx2, c.avx2) << c.what;
        EXPECT_EQ (builds.avx512, c.avx512) << c.what;
    }
}

#if defined(__GNUC__) && KELVRA_INSTRUCTION_SET_BUILDS
// The compiler's run-time detection, which asks the system's enabled state too.
int widestByTheCompilersDetection()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512cd") && __builtin_cpu_supports ("avx512dq")
        && __builtin_cpu_supports ("avx512bw") && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx2"))
        return 16;
    return __builtin_cpu_supports ("avx2") ? 8 : 1;
}
#endif

// What this processor and its system run is what every kernel and benchmark runs.
TEST (WideBuildChoice, TheRunningWidthIsTheWidestThatThisProcessorAndItsSystemRun)
{
    const auto builds = quor::simd::wideBuildsFor (quor::simd::readProcessorFeatures());
    // 16 with AVX-512, 8 with AVX2 alone, 1 otherwise.
    const int widest = builds.avx512 ? 16 : builds.avx2 ? 8 : 1;
    // Writes the width into the test report so each machine's result can be seen.
    RecordProperty ("runningWidth", quor::simd::runningWidth());
    EXPECT_EQ (quor::simd::runningWidth(), widest);
    EXPECT_EQ (quor::simd::runsBlockWidth (quor::simd::blockWidth<quor::simd::Avx512>), widest == 16);
    EXPECT_EQ (quor::simd::runsBlockWidth (quor::simd::blockWidth<quor::simd::Avx2>), widest >= 8);
#if defined(__GNUC__) && KELVRA_INSTRUCTION_SET_BUILDS
    EXPECT_EQ (widest, widestByTheCompilersDetection());
#endif
}

// The delay lines', the reverb's and the voice's choices on this processor.
template <typename Loops>
class KernelBuilds : public testing::Test
{
};

using EngineKernels = testing::Types<BbdLine, quor::FdnReverb, MSynthVoice>;
TYPED_TEST_SUITE (KernelBuilds, EngineKernels);

// runnableBlockLoopWidths tries 16, 8 and 1 in that order and reselects the default at the end. So
// its list is widest first, and its first entry must be the default.
TYPED_TEST (KernelBuilds, AreSelectableOnlyWhereTheProcessorRunsThem)
{
    using Loops = BlockLoops<TypeParam>;
    const int chosen = Loops::chosen();
    const auto widths = runnableBlockLoopWidths<TypeParam>();
    ASSERT_FALSE (widths.empty()) << Loops::name;
    EXPECT_EQ (widths.front(), chosen);  // the widest runnable is the default
    EXPECT_EQ (widths.back(), 1);        // the scalar build runs everywhere

    // These widths are never offered, so select must refuse each one and keep the default.
    for (const int unknown : { -4, 0, 2, 32 })
    {
        EXPECT_FALSE (Loops::select (unknown)) << unknown;
        EXPECT_EQ (Loops::chosen(), chosen) << unknown;
    }
    for (const int width : widths)
    {
        // Each guard restores the default when its iteration ends, which the check after the loop
        // confirms.
        const ScopedBlockLoopWidth<TypeParam> blockLoops (width);
        EXPECT_EQ (Loops::chosen(), width);
    }
    EXPECT_EQ (Loops::chosen(), chosen);
}
} // namespace
