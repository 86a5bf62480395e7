#pragma once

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

// Lanes of T to a register of the architecture.
template <typename Arch, typename T>
constexpr int lanesOf = static_cast<int> (Arch::alignment() / sizeof (T));

template <typename Arch>
bool runs() noexcept;
template <>
bool runs<Avx512>() noexcept;
template <>
bool runs<Avx2>() noexcept;
} // namespace quor::simd
