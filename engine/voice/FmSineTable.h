#pragma once

#include "engine/simd/Gathers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The sine of one cycle in 1024 steps, Q24 fixed point, shared by all voices.
struct FmSineTable
{
    struct Entry
    {
        int32_t delta; // step to the next value
        int32_t value;
    };

    static_assert (offsetof (Entry, value) == offsetof (Entry, delta) + sizeof (int32_t));

    static constexpr int size = 1024;

    // Built once, by the first voice; voices made on several threads at once wait
    // for the one that builds it.
    static void build();
    static const std::array<Entry, size>& entries() noexcept { return table; }

    // Sine of a 24-bit cycle position (the low 24 bits of phase) in Q24,
    // interpolated over 14 bits, in each lane of phases (a uint32_t or a register).
    template <typename Words>
    KELVRA_FORCE_INLINE static auto valuesAt (const Words& phase) noexcept
    {
        using namespace quor::lanes;
        const auto index = (phase >> 14) & static_cast<uint32_t> (size - 1);
        const auto fraction = toInts (phase & 0x3FFFu);
        std::remove_const_t<decltype (fraction)> delta {}, value {};
        gatherFields (table.data(), index, &Entry::delta, &Entry::value, delta, value);
        // |delta| < 2^17 and fraction < 2^14: the product fits in 32 bits.
        return value + ((delta * fraction) >> 14);
    }

    static int32_t valueAt (uint32_t phase) noexcept { return valuesAt (phase); }

    // The same as a float.
    static float lookup (uint32_t phase) noexcept { return (float) valueAt (phase) * (1.0f / 16777216.0f); }

private:
    static void fill() noexcept;

    static inline std::array<Entry, size> table {};
};
