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

// With AVX-512 by its gather instruction, with AVX2 as pairs of fields
// loaded lane by lane and then split (xsimd 8.1's batch::gather of integers
// goes lane by lane, and AVX2's gather instruction measured slower than
// either on the voice's chunks).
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
} // namespace quor::lanes
