/*
 * Answers which wide builds this processor runs, reading its features once, and sets up the
 * block-loop choice over the widths 16, 8 and 1 that selectRunningWidth can change.
 */
#include "engine/simd/InstructionSets.h"

#include "engine/simd/ProcessorFeatures.h"

namespace quor::simd
{
namespace
{
const WideBuilds& detected() noexcept
{
    // A function-local static, so the features are read once, on first call, and every later call
    // reads the stored result.
    static const WideBuilds builds = wideBuildsFor (readProcessorFeatures());
    return builds;
}
} // namespace

template <>
bool runs<Avx2>() noexcept { return detected().avx2; }

template <>
bool runs<Avx512>() noexcept { return detected().avx512; }

bool runsBlockWidth (int width) noexcept
{
#if KELVRA_INSTRUCTION_SET_BUILDS
    // Width 1 always passes; 16 and 8 pass only where their instruction set runs.
    return width == blockWidth<Scalar> || (width == blockWidth<Avx512> && runs<Avx512>()) || (width == blockWidth<Avx2> && runs<Avx2>());
#else
    return width == blockWidth<Scalar>;
#endif
}

// The widths are listed widest first.
BlockLoopChoice detail::runningBuild { runsBlockWidth, { blockWidth<Avx512>, blockWidth<Avx2>, blockWidth<Scalar> } };

bool selectRunningWidth (int width) noexcept { return detail::runningBuild.select (width); }
} // namespace quor::simd
