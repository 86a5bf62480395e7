#pragma once

#include "engine/simd/ForceInline.h"
#include "engine/voice/FmSineTable.h"

#include <cmath>
#include <cstdint>

// The operators' wave shapes over a 32-bit phase whose low 24 bits are the
// position in the cycle, and the phase offset of a modulation input.
namespace quor::fm
{
inline constexpr float phaseUnitsPerModulation = 41943040.0f; // 2.5 cycles of 2^24
inline constexpr double phaseUnitsPerCycle = 16777216.0;

// The phase offset of a modulation input: its integer part, modulo 2^32.
inline uint32_t modulationOffset (float modulation) noexcept
{
    return (uint32_t) (int64_t) (modulation * phaseUnitsPerModulation);
}

inline float cyclePosition (uint32_t phase) noexcept
{
    return (float) (phase & 0xFFFFFF) * (1.0f / 16777216.0f);
}

struct SineWave
{
    float operator() (uint32_t phase) const noexcept { return FmSineTable::lookup (phase); }
};

struct TriangleWave
{
    float operator() (uint32_t phase) const noexcept
    {
        float y = cyclePosition (phase) + 0.25f;
        y = y >= 1.0f ? y - 1.0f : y;
        return 1.0f - 4.0f * std::abs (y - 0.5f);
    }
};

struct SawWave
{
    float operator() (uint32_t phase) const noexcept
    {
        const float x = cyclePosition (phase);
        return x < 0.5f ? 2.0f * x : 2.0f * x - 2.0f;
    }
};

struct SquareWave
{
    float operator() (uint32_t phase) const noexcept { return cyclePosition (phase) < 0.5f ? 1.0f : -1.0f; }
};

// Calls function with the wave of a shape index (0 sine, 1 triangle, 2 saw,
// 3 square); nothing for any other index (4, noise, has no phase).
template <typename Function>
KELVRA_FORCE_INLINE void withWave (int shape, Function&& function)
{
    switch (shape)
    {
        case 0: function (SineWave {}); break;
        case 1: function (TriangleWave {}); break;
        case 2: function (SawWave {}); break;
        case 3: function (SquareWave {}); break;
        default: break;
    }
}
} // namespace quor::fm
