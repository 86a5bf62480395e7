#pragma once

#include <cstddef>

class BbdLine;

// The delay lines' kernel in the build for one instruction set (an xsimd
// architecture, or quor::simd::Scalar): whole blocks of one line, or of two
// sharing their input filter, chunk by chunk; what BbdLine::process gives
// sample by sample.
template <typename Arch>
struct BbdBlockLoops
{
    template <std::size_t numLines>
    static void run (BbdLine* const (&lines)[numLines], const float* input, const float* const (&ratios)[numLines],
                           float* const (&outputs)[numLines], int count) noexcept;
};
