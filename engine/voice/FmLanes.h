#pragma once

#include "engine/simd/FloatLanes.h"
#include "engine/simd/InstructionSets.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// The voice's lane types and the helpers its kernels are written with, for
// one value (the build for every processor, quor::simd::Scalar) or for a
// register of them (an xsimd batch). Each lane gives exactly what the scalar
// expression gives. The helpers become part of the build that calls them.
namespace quor::fm::lanes
{
using quor::lanes::absolute;
using quor::lanes::allTrue;
using quor::lanes::select;

// Floats, phases (32-bit words) and signed integers of one build.
template <typename Arch>
struct LaneTypes
{
    using Floats = xsimd::batch<float, Arch>;
    using Words = xsimd::batch<std::uint32_t, Arch>;
    using Ints = xsimd::batch<std::int32_t, Arch>;
    static constexpr int width = static_cast<int> (Floats::size);
};

template <>
struct LaneTypes<simd::Scalar>
{
    using Floats = float;
    using Words = std::uint32_t;
    using Ints = std::int32_t;
    static constexpr int width = 1;
};

template <typename V>
inline constexpr bool isScalar = std::is_arithmetic_v<V>;

KELVRA_FORCE_INLINE bool allTrue (bool x) noexcept { return x; }

template <typename V, typename T>
KELVRA_FORCE_INLINE V load (const T* p) noexcept
{
    if constexpr (isScalar<V>)
        return *p;
    else
        return V::load_unaligned (p);
}

template <typename V, typename T>
KELVRA_FORCE_INLINE void store (T* p, const V& v) noexcept
{
    if constexpr (isScalar<V>)
        *p = v;
    else
        v.store_unaligned (p);
}

// The same bits as the other integer type.
KELVRA_FORCE_INLINE std::int32_t toInts (std::uint32_t x) noexcept { return static_cast<std::int32_t> (x); }
KELVRA_FORCE_INLINE std::uint32_t toWords (std::int32_t x) noexcept { return static_cast<std::uint32_t> (x); }
template <typename Arch>
KELVRA_FORCE_INLINE xsimd::batch<std::int32_t, Arch> toInts (const xsimd::batch<std::uint32_t, Arch>& x) noexcept
{
    return xsimd::bitwise_cast<xsimd::batch<std::int32_t, Arch>> (x);
}
template <typename Arch>
KELVRA_FORCE_INLINE xsimd::batch<std::uint32_t, Arch> toWords (const xsimd::batch<std::int32_t, Arch>& x) noexcept
{
    return xsimd::bitwise_cast<xsimd::batch<std::uint32_t, Arch>> (x);
}

KELVRA_FORCE_INLINE float toFloats (std::int32_t x) noexcept { return static_cast<float> (x); }
template <typename Arch>
KELVRA_FORCE_INLINE xsimd::batch<float, Arch> toFloats (const xsimd::batch<std::int32_t, Arch>& x) noexcept
{
    return xsimd::to_float (x);
}

// Towards zero, as static_cast<int32_t>, for values within the int32 range.
KELVRA_FORCE_INLINE std::int32_t truncate (float x) noexcept { return static_cast<std::int32_t> (x); }
template <typename Arch>
KELVRA_FORCE_INLINE xsimd::batch<std::int32_t, Arch> truncate (const xsimd::batch<float, Arch>& x) noexcept
{
    return xsimd::to_int (x);
}

// Two 32-bit fields of records[index] in each lane, the second field
// directly after the first.
template <typename Record>
using Field = std::int32_t Record::*;

template <typename Record>
KELVRA_FORCE_INLINE void gatherFields (const Record* records, std::uint32_t index, Field<Record> firstField, Field<Record> secondField,
                                       std::int32_t& first, std::int32_t& second) noexcept
{
    first = records[index].*firstField;
    second = records[index].*secondField;
}

// With AVX-512 by its gather instruction, with AVX2 as pairs of fields
// loaded lane by lane and then split (xsimd 8.1's batch::gather of integers
// goes lane by lane, and AVX2's gather instruction measured slower than
// either on the voice's chunks).
template <typename Record, typename Arch>
KELVRA_FORCE_INLINE void gatherFields (const Record* records, const xsimd::batch<std::uint32_t, Arch>& index, Field<Record> firstField,
                                       Field<Record> secondField, xsimd::batch<std::int32_t, Arch>& first,
                                       xsimd::batch<std::int32_t, Arch>& second) noexcept
{
    static_assert (sizeof (Record) == 2 * sizeof (std::int32_t));
    const std::int32_t* firsts = &(records->*firstField);
    const std::int32_t* seconds = &(records->*secondField);
#if XSIMD_WITH_AVX512F
    if constexpr (std::is_base_of_v<xsimd::avx512f, Arch>)
    {
        first = _mm512_i32gather_epi32 (index, firsts, sizeof (Record));
        second = _mm512_i32gather_epi32 (index, seconds, sizeof (Record));
        return;
    }
#endif
#if XSIMD_WITH_AVX2
    if constexpr (std::is_base_of_v<xsimd::avx2, Arch>)
    {
        alignas (32) std::uint32_t lane[8];
        index.store_aligned (lane);
        const auto pair = [&] (std::size_t l) KELVRA_FORCE_INLINE_LAMBDA {
            long long both;
            std::memcpy (&both, &(records[lane[l]].*firstField), sizeof (both));
            return both;
        };
        // Pairs 0, 1, 4, 5 and 2, 3, 6, 7: the shuffles within halves then
        // take every first (second) field in lane order.
        const __m256 low = _mm256_castsi256_ps (_mm256_set_epi64x (pair (5), pair (4), pair (1), pair (0)));
        const __m256 high = _mm256_castsi256_ps (_mm256_set_epi64x (pair (7), pair (6), pair (3), pair (2)));
        first = _mm256_castps_si256 (_mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)));
        second = _mm256_castps_si256 (_mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
        return;
    }
#endif
    first = xsimd::batch<std::int32_t, Arch>::gather (firsts, index * 2u);
    second = xsimd::batch<std::int32_t, Arch>::gather (seconds, index * 2u);
}

// 0, 1, 2, ... across the lanes.
template <typename Words>
KELVRA_FORCE_INLINE Words laneNumbers() noexcept
{
    if constexpr (isScalar<Words>)
        return 0;
    else
    {
        static constexpr std::uint32_t numbers[] { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
        static_assert (sizeof (numbers) / sizeof (numbers[0]) >= Words::size);
        return Words::load_unaligned (numbers);
    }
}

// Registers of lanes of several voices turned into registers of samples (and
// back): rows[j] holds voice j's samples before, sample j of the voices after.
KELVRA_FORCE_INLINE void transpose (float (&)[1]) noexcept {}
KELVRA_FORCE_INLINE void transpose (std::uint32_t (&)[1]) noexcept {}
template <typename Arch, std::size_t width>
KELVRA_FORCE_INLINE void transpose (xsimd::batch<float, Arch> (&rows)[width]) noexcept
{
    quor::lanes::transpose<Arch> (rows);
}
template <typename Arch, std::size_t width>
KELVRA_FORCE_INLINE void transpose (xsimd::batch<std::uint32_t, Arch> (&rows)[width]) noexcept
{
    xsimd::batch<float, Arch> floats[width];
    for (std::size_t j = 0; j < width; ++j)
        floats[j] = xsimd::bitwise_cast<xsimd::batch<float, Arch>> (rows[j]);
    quor::lanes::transpose<Arch> (floats);
    for (std::size_t j = 0; j < width; ++j)
        rows[j] = xsimd::bitwise_cast<xsimd::batch<std::uint32_t, Arch>> (floats[j]);
}
} // namespace quor::fm::lanes
