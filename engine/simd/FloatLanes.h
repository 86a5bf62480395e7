#pragma once

#include "engine/simd/Lanes.h"

// Transposes of float (and 32-bit word) lanes, by the shuffles of each
// instruction set.
namespace quor::lanes
{
// One lane: nothing to turn over.
KELVRA_LANE_INLINE void transpose (float (&)[1]) noexcept {}

// A square block turned over: afterwards rows[k][j] is what rows[j][k] was.
// Shuffles only: no value changes.
template <typename Arch>
KELVRA_LANE_INLINE void transpose (FloatBatch<Arch> (&rows)[FloatBatch<Arch>::size]) noexcept
{
    constexpr auto width = FloatBatch<Arch>::size;
#if XSIMD_WITH_AVX512F
    if constexpr (width == 16)
    {
        // Four rounds: rows i and i + s (bit s of i clear) swap the
        // off-diagonal s x s blocks of their pair.
        const auto swapBlocks = [&rows] (std::size_t s, __m512i upper, __m512i lower) KELVRA_FORCE_INLINE_LAMBDA {
            for (std::size_t i = 0; i < width; ++i)
                if ((i & s) == 0)
                {
                    const __m512 a = rows[i], b = rows[i + s];
                    rows[i] = _mm512_permutex2var_ps (a, upper, b);
                    rows[i + s] = _mm512_permutex2var_ps (a, lower, b);
                }
        };
        swapBlocks (8, _mm512_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23),
                    _mm512_setr_epi32 (8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31));
        swapBlocks (4, _mm512_setr_epi32 (0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27),
                    _mm512_setr_epi32 (4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31));
        swapBlocks (2, _mm512_setr_epi32 (0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29),
                    _mm512_setr_epi32 (2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31));
        swapBlocks (1, _mm512_setr_epi32 (0, 16, 2, 18, 4, 20, 6, 22, 8, 24, 10, 26, 12, 28, 14, 30),
                    _mm512_setr_epi32 (1, 17, 3, 19, 5, 21, 7, 23, 9, 25, 11, 27, 13, 29, 15, 31));
        return;
    }
#endif
#if XSIMD_WITH_AVX
    if constexpr (width == 8)
    {
        // The same three rounds: halves, pairs, single lanes.
        for (std::size_t i = 0; i < 4; ++i)
        {
            const __m256 a = rows[i], b = rows[i + 4];
            rows[i] = _mm256_permute2f128_ps (a, b, 0x20);
            rows[i + 4] = _mm256_permute2f128_ps (a, b, 0x31);
        }
        for (const std::size_t i : { 0u, 1u, 4u, 5u })
        {
            const __m256 a = rows[i], b = rows[i + 2];
            rows[i] = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (1, 0, 1, 0));
            rows[i + 2] = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 3, 2));
        }
        for (std::size_t i = 0; i < 8; i += 2)
        {
            const __m256 a = rows[i], b = rows[i + 1];
            rows[i] = _mm256_blend_ps (a, _mm256_moveldup_ps (b), 0xaa);
            rows[i + 1] = _mm256_blend_ps (_mm256_movehdup_ps (a), b, 0xaa);
        }
        return;
    }
#endif
    // Elsewhere lane by lane.
    alignas (64) float lanes[width][width];
    for (std::size_t j = 0; j < width; ++j)
        rows[j].store_aligned (lanes[j]);
    for (std::size_t k = 0; k < width; ++k)
    {
        alignas (64) float column[width];
        for (std::size_t j = 0; j < width; ++j)
            column[j] = lanes[j][k];
        rows[k] = FloatBatch<Arch>::load_aligned (column);
    }
}

// The same for lanes of 32-bit words, by their bits.
KELVRA_LANE_INLINE void transpose (std::uint32_t (&)[1]) noexcept {}

template <typename Arch, std::size_t width>
KELVRA_LANE_INLINE void transpose (xsimd::batch<std::uint32_t, Arch> (&rows)[width]) noexcept
{
    FloatBatch<Arch> floats[width];
    for (std::size_t j = 0; j < width; ++j)
        floats[j] = xsimd::bitwise_cast<FloatBatch<Arch>> (rows[j]);
    transpose<Arch> (floats);
    for (std::size_t j = 0; j < width; ++j)
        rows[j] = xsimd::bitwise_cast<xsimd::batch<std::uint32_t, Arch>> (floats[j]);
}
} // namespace quor::lanes
