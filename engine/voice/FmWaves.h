#pragma once

#include "engine/simd/ForceInline.h"
#include "engine/simd/Lanes.h"
#include "engine/voice/FmSineTable.h"
#include "engine/voice/WaveShape.h"

#include <cstdint>

// The operators' wave shapes over a 32-bit phase whose low 24 bits are the
// position in the cycle, and the phase offset of a modulation input, in each
// lane of a uint32_t / float or of a register of them.
namespace quor::fm
{
inline constexpr float phaseUnitsPerModulation = 41943040.0f; // 2.5 cycles of 2^24
inline constexpr double phaseUnitsPerCycle = 16777216.0;

// Offsets in phase units below this in magnitude (the largest float below
// 2^31) convert to 32-bit integers, in registers too.
inline constexpr float largestOffsetIn32Bits = 2147483520.0f;

// An offset in phase units: its integer part, modulo 2^32.
KELVRA_FORCE_INLINE uint32_t wrappedOffset (float scaled) noexcept
{
    return (uint32_t) (int64_t) scaled;
}

// The phase offset of a modulation input.
KELVRA_FORCE_INLINE uint32_t modulationOffset (float modulation) noexcept
{
    return wrappedOffset (modulation * phaseUnitsPerModulation);
}

// The same in each lane. Offsets within +-2^31 convert in 32 bits (in
// registers); a register with any other takes the 64-bit way lane by lane.
template <typename Floats>
KELVRA_FORCE_INLINE auto modulationOffsets (const Floats& modulation) noexcept
{
    using namespace lanes;
    if constexpr (isScalar<Floats>)
        return modulationOffset (modulation);
    else
    {
        using Words = xsimd::batch<uint32_t, typename Floats::arch_type>;
        const Floats scaled = modulation * phaseUnitsPerModulation;
        if (allTrue (absolute (scaled) < largestOffsetIn32Bits))
            return toWords (truncate (scaled));
        alignas (64) float in[Floats::size];
        alignas (64) uint32_t offsets[Floats::size];
        scaled.store_aligned (in);
        for (std::size_t l = 0; l < Floats::size; ++l)
            offsets[l] = wrappedOffset (in[l]);
        return Words::load_aligned (offsets);
    }
}

template <typename Words>
KELVRA_FORCE_INLINE auto cyclePosition (const Words& phase) noexcept
{
    return lanes::toFloat (lanes::toInts (phase & 0xFFFFFFu)) * (1.0f / 16777216.0f);
}

struct SineWave
{
    template <typename Words>
    KELVRA_FORCE_INLINE auto operator() (const Words& phase) const noexcept
    {
        return lanes::toFloat (FmSineTable::valuesAt (phase)) * (1.0f / 16777216.0f);
    }
};

struct TriangleWave
{
    template <typename Words>
    KELVRA_FORCE_INLINE auto operator() (const Words& phase) const noexcept
    {
        auto y = cyclePosition (phase) + 0.25f;
        y = lanes::select (y >= 1.0f, y - 1.0f, y);
        return 1.0f - 4.0f * lanes::absolute (y - 0.5f);
    }
};

struct SawWave
{
    template <typename Words>
    KELVRA_FORCE_INLINE auto operator() (const Words& phase) const noexcept
    {
        const auto x = cyclePosition (phase);
        return lanes::select (x < 0.5f, 2.0f * x, 2.0f * x - 2.0f);
    }
};

struct SquareWave
{
    template <typename Words>
    KELVRA_FORCE_INLINE auto operator() (const Words& phase) const noexcept
    {
        const auto x = cyclePosition (phase);
        using Floats = decltype (x);
        return lanes::select (x < 0.5f, Floats (1.0f), Floats (-1.0f));
    }
};

// Calls function with the wave of a shape; nothing for noise, which has no
// phase, nor for a value that names no waveform.
template <typename Function>
KELVRA_FORCE_INLINE void withWave (WaveShape shape, Function&& function)
{
    switch (shape)
    {
        case WaveShape::sine: function (SineWave {}); break;
        case WaveShape::triangle: function (TriangleWave {}); break;
        case WaveShape::saw: function (SawWave {}); break;
        case WaveShape::square: function (SquareWave {}); break;
        case WaveShape::noise: break;
        default: break;
    }
}
} // namespace quor::fm
