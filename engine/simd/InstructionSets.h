#pragma once

#include "engine/simd/BlockLoopChoice.h"

#include <xsimd/xsimd.hpp>

// The instruction sets of the wide builds, as xsimd's architectures, and
// whether this processor runs them, read once (on first use, which the
// block-loop choices make while the program loads) from xsimd's detection.
namespace quor::simd
{
// AVX-512 F, CD, DQ and BW (with VL, which every processor with BW has):
// sixteen floats or eight doubles to a register.
using Avx512 = xsimd::avx512bw;
// AVX2: eight floats or four doubles to a register.
using Avx2 = xsimd::avx2;

// The build for every processor of the architecture: lanes of one value.
struct Scalar
{
};

// Lanes of T to a register of the architecture.
template <typename Arch, typename T>
constexpr int lanesOf = static_cast<int> (Arch::alignment() / sizeof (T));

template <typename Arch>
bool runs() noexcept;
template <>
bool runs<Avx512>() noexcept;
template <>
bool runs<Avx2>() noexcept;

// The widths of the effects' block loops, in one unit: floats to a register of
// the build's instruction set (16: AVX-512, 8: AVX2); 0 is the per-sample code.
template <typename Arch>
constexpr int blockWidth = lanesOf<Arch, float>;

// Whether this processor runs the block loops of a width (and this program
// has them); 0 runs everywhere.
bool runsBlockWidth (int width) noexcept;

// A choice of block loops among those widths, the widest the processor runs.
inline BlockLoopChoice blockLoopChoice() noexcept
{
    return BlockLoopChoice { runsBlockWidth, { blockWidth<Avx512>, blockWidth<Avx2> } };
}
} // namespace quor::simd
