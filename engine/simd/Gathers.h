#pragma once

#include "engine/simd/Lanes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Gathers of table records into lanes, by the loads of each instruction set.
namespace quor::lanes
{
// Two 32-bit fields of records[index] in each lane, the second field
// directly after the first.
template <typename Record>
using Field = std::int32_t Record::*;

template <typename Record>
KELVRA_LANE_INLINE void gatherFields (const Record* records, std::uint32_t index, Field<Record> firstField, Field<Record> secondField,
                                       std::int32_t& first, std::int32_t& second) noexcept
{
    first = records[index].*firstField;
    second = records[index].*secondField;
}

// The two fields of each lane's record as one 64-bit value, the first field
// in its low half, loaded by the lane's index.
template <typename Record, typename Arch>
struct FieldPairs
{
    static constexpr std::size_t size = xsimd::batch<std::uint32_t, Arch>::size;

    KELVRA_LANE_INLINE FieldPairs (const Record* r, const xsimd::batch<std::uint32_t, Arch>& index, Field<Record> f) noexcept
        : records (r), firstField (f)
    {
        index.store_aligned (lane);
    }

    KELVRA_LANE_INLINE long long operator[] (std::size_t l) const noexcept
    {
        long long both;
        std::memcpy (&both, &(records[lane[l]].*firstField), sizeof (both));
        return both;
    }

    alignas (64) std::uint32_t lane[size];
    const Record* records;
    Field<Record> firstField;
};

// With AVX-512 and with AVX2 as pairs of fields loaded lane by lane and then
// split: xsimd 8.1's batch::gather of integers goes lane by lane, and the
// gather instructions are slower on the voice's chunks (AVX2's as measured;
// AVX-512's two 16-wide gathers take about 33 cycles on Zen 5, the
// sixteen loads and two permutes about 16).
template <typename Record, typename Arch>
KELVRA_LANE_INLINE void gatherFields (const Record* records, const xsimd::batch<std::uint32_t, Arch>& index, Field<Record> firstField,
                                       Field<Record> secondField, xsimd::batch<std::int32_t, Arch>& first,
                                       xsimd::batch<std::int32_t, Arch>& second) noexcept
{
    static_assert (sizeof (Record) == 2 * sizeof (std::int32_t));
    const std::int32_t* firsts = &(records->*firstField);
    const std::int32_t* seconds = &(records->*secondField);
#if XSIMD_WITH_AVX512F
    if constexpr (std::is_base_of_v<xsimd::avx512f, Arch>)
    {
        const FieldPairs<Record, Arch> pair (records, index, firstField);
        // Lanes 0 to 7 and 8 to 15 as pairs: 32-bit element 2l of a register
        // holds lane l's first field, 2l + 1 its second. The permutes take every
        // even (odd) element of the two registers, element 16 + k being the
        // second register's k.
        const __m512i low = _mm512_set_epi64 (pair[7], pair[6], pair[5], pair[4], pair[3], pair[2], pair[1], pair[0]);
        const __m512i high = _mm512_set_epi64 (pair[15], pair[14], pair[13], pair[12], pair[11], pair[10], pair[9], pair[8]);
        first = _mm512_permutex2var_epi32 (low, _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30), high);
        second = _mm512_permutex2var_epi32 (low, _mm512_setr_epi32 (1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31), high);
        return;
    }
#endif
#if XSIMD_WITH_AVX2
    if constexpr (std::is_base_of_v<xsimd::avx2, Arch>)
    {
        const FieldPairs<Record, Arch> pair (records, index, firstField);
        // Pairs 0, 1, 4, 5 and 2, 3, 6, 7: the shuffles within halves then
        // take every first (second) field in lane order.
        const __m256 low = _mm256_castsi256_ps (_mm256_set_epi64x (pair[5], pair[4], pair[1], pair[0]));
        const __m256 high = _mm256_castsi256_ps (_mm256_set_epi64x (pair[7], pair[6], pair[3], pair[2]));
        first = _mm256_castps_si256 (_mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)));
        second = _mm256_castps_si256 (_mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
        return;
    }
#endif
    first = xsimd::batch<std::int32_t, Arch>::gather (firsts, index * 2u);
    second = xsimd::batch<std::int32_t, Arch>::gather (seconds, index * 2u);
}
} // namespace quor::lanes
