#pragma once

#include "engine/simd/ForceInline.h"

#include <xsimd/xsimd.hpp>

#include <cmath>
#include <cstdint>

// Arithmetic written once for a float or for a register of floats (an xsimd
// batch). Every lane operation is the IEEE operation of the scalar code,
// without fused multiply-adds or reordering, so a lane gives exactly what the
// scalar expression gives.
// Lane helpers become part of the instruction-set build that calls them.
#define KELVRA_LANE_INLINE KELVRA_FORCE_INLINE

namespace quor::lanes
{
inline float wholePart (float x) noexcept { return static_cast<float> (static_cast<int> (x)); }
inline float absolute (float x) noexcept { return std::abs (x); }
inline float select (bool mask, float a, float b) noexcept { return mask ? a : b; }

template <typename Arch>
using Floats = xsimd::batch<float, Arch>;

template <typename V>
using IntOf = xsimd::batch<std::int32_t, typename V::arch_type>;

template <typename V>
constexpr int widthOf = static_cast<int> (V::size);

template <typename V>
KELVRA_LANE_INLINE V splat (float x) noexcept
{
    return V (x);
}

template <typename V>
KELVRA_LANE_INLINE V load (const float* p) noexcept
{
    return V::load_unaligned (p);
}

template <typename V>
KELVRA_LANE_INLINE IntOf<V> loadInts (const std::int32_t* p) noexcept
{
    return IntOf<V>::load_unaligned (p);
}

template <typename Arch>
KELVRA_LANE_INLINE void store (float* p, const Floats<Arch>& v) noexcept
{
    v.store_unaligned (p);
}

template <typename Arch>
KELVRA_LANE_INLINE void store (std::int32_t* p, const xsimd::batch<std::int32_t, Arch>& v) noexcept
{
    v.store_unaligned (p);
}

// Towards zero, as static_cast<int>.
template <typename Arch>
KELVRA_LANE_INLINE xsimd::batch<std::int32_t, Arch> truncate (const Floats<Arch>& x) noexcept
{
    return xsimd::to_int (x);
}

template <typename V>
KELVRA_LANE_INLINE V toFloat (const IntOf<V>& x) noexcept
{
    return xsimd::to_float (x);
}

template <typename Arch>
KELVRA_LANE_INLINE Floats<Arch> wholePart (const Floats<Arch>& x) noexcept
{
    return toFloat<Floats<Arch>> (truncate (x));
}

template <typename Arch>
KELVRA_LANE_INLINE Floats<Arch> absolute (const Floats<Arch>& x) noexcept
{
    return xsimd::abs (x);
}

template <typename T, typename Arch>
KELVRA_LANE_INLINE xsimd::batch<T, Arch> select (const xsimd::batch_bool<T, Arch>& mask, const xsimd::batch<T, Arch>& a,
                                                 const xsimd::batch<T, Arch>& b) noexcept
{
    return xsimd::select (mask, a, b);
}

template <typename T, typename Arch>
KELVRA_LANE_INLINE bool allTrue (const xsimd::batch_bool<T, Arch>& mask) noexcept
{
    return xsimd::all (mask);
}

// Lane values set one at a time, then taken as a register, or a register's
// lanes read one at a time.
template <typename V, typename T = float>
struct LaneBuffer
{
    using Register = xsimd::batch<T, typename V::arch_type>;

    alignas (64) T lanes[V::size] {};

    KELVRA_LANE_INLINE static LaneBuffer of (const Register& values) noexcept
    {
        LaneBuffer buffer;
        values.store_aligned (buffer.lanes);
        return buffer;
    }

    KELVRA_LANE_INLINE void fill (T value) noexcept
    {
        for (auto& lane : lanes)
            lane = value;
    }

    KELVRA_LANE_INLINE T& operator[] (std::size_t k) noexcept { return lanes[k]; }
    KELVRA_LANE_INLINE T operator[] (std::size_t k) const noexcept { return lanes[k]; }
    KELVRA_LANE_INLINE Register get() const noexcept { return Register::load_aligned (lanes); }
};

// A square block turned over: afterwards rows[k][j] is what rows[j][k] was.
// Shuffles only: no value changes.
template <typename Arch>
KELVRA_LANE_INLINE void transpose (Floats<Arch> (&rows)[Floats<Arch>::size]) noexcept
{
    constexpr auto width = Floats<Arch>::size;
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
        rows[k] = Floats<Arch>::load_aligned (column);
    }
}
} // namespace quor::lanes
