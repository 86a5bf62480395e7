#pragma once

#include "engine/simd/ForceInline.h"
#include "engine/simd/Lanes.h"
#include "engine/simd/RunningWidth.h"

#include <xsimd/xsimd.hpp>

// The instruction sets of the wide builds, as xsimd's architectures, and
// whether this processor runs them, decided once (on first use, which the
// block-loop choices make while the program loads) from its feature bits and
// the register state that the operating system has enabled (ProcessorFeatures.h).
namespace quor::simd
{
// AVX-512 F, CD, DQ, BW and VL: sixteen floats or eight doubles to a register.
using Avx512 = xsimd::avx512bw;
// AVX2: eight floats or four doubles to a register.
using Avx2 = xsimd::avx2;

// Lanes of T to a register of the architecture.
template <typename Arch, typename T>
constexpr int lanesOf = static_cast<int> (Arch::alignment() / sizeof (T));

template <typename Arch>
bool runs() noexcept;
template <>
bool runs<Avx512>() noexcept;
template <>
bool runs<Avx2>() noexcept;

// The widths of the kernels' builds, in one unit: floats to a register of
// the build's instruction set (16: AVX-512, 8: AVX2, 1: the scalar build).
template <typename Arch>
constexpr int blockWidth = lanesOf<Arch, float>;
template <>
inline constexpr int blockWidth<Scalar> = 1;

// Whether this processor runs the kernels of a width (and this program has
// them); 1 runs everywhere. The build that runs: runningWidth().
bool runsBlockWidth (int width) noexcept;

// function (Arch {}) with the architecture of the build of a width: a wide
// build's, or the scalar build's for any other width.
template <typename Function>
KELVRA_FORCE_INLINE void withBuild (int width, Function&& function) noexcept
{
#if KELVRA_INSTRUCTION_SET_BUILDS
    if (width == blockWidth<Avx512>)
        return function (Avx512 {});
    if (width == blockWidth<Avx2>)
        return function (Avx2 {});
#endif
    function (Scalar {});
}

// Entry<Arch>::run (arguments...) in the build of a width.
template <template <typename> class Entry, typename... Arguments>
KELVRA_FORCE_INLINE void runBuild (int width, Arguments&&... arguments) noexcept
{
    withBuild (width, [&] (auto arch) KELVRA_FORCE_INLINE_LAMBDA { Entry<decltype (arch)>::run (arguments...); });
}
} // namespace quor::simd
