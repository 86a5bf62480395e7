#pragma once

// The instruction sets this processor runs, read once (on first use, which the
// block-loop choices make while the program loads) from xsimd's detection.
namespace quor::simd
{
// AVX2: eight floats or four doubles to a register.
bool runsAvx2() noexcept;
// AVX-512 F, DQ and BW (with VL, which every processor with BW has): sixteen
// floats or eight doubles to a register.
bool runsAvx512() noexcept;
} // namespace quor::simd
