#pragma once

#include "engine/simd/ForceInline.h"

#include <xsimd/xsimd.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The lane interface the engine's kernels are written against, for floats,
// doubles and ints: an xsimd batch in the wide builds, or the plain value in
// the scalar build, where the kernels run one lane wide. Every lane operation
// is the IEEE operation of the scalar code, without fused multiply-adds or
// reordering, so a lane gives exactly what the scalar expression gives.
// Lane helpers become part of the instruction-set build that calls them.
#define KELVRA_LANE_INLINE KELVRA_FORCE_INLINE

namespace quor::simd
{
// The architecture of the scalar build: one lane of plain values, on every
// processor.
struct Scalar
{
};
} // namespace quor::simd

namespace quor::lanes
{
template <typename T, typename Arch>
struct LaneTypes
{
    using type = xsimd::batch<T, Arch>;
};

template <typename T>
struct LaneTypes<T, simd::Scalar>
{
    using type = T;
};

// Lanes of T in a register of Arch.
template <typename T, typename Arch>
using LanesOf = typename LaneTypes<T, Arch>::type;
template <typename Arch>
using Floats = LanesOf<float, Arch>;
// The batches alone, for parameters whose architecture is deduced.
template <typename Arch>
using FloatBatch = xsimd::batch<float, Arch>;
template <typename Arch>
using DoubleBatch = xsimd::batch<double, Arch>;
template <typename Arch>
using Doubles = LanesOf<double, Arch>;

template <typename V>
struct Traits
{
    using Arch = simd::Scalar;
    using Mask = bool;
    static constexpr int width = 1;
};

template <typename T, typename A>
struct Traits<xsimd::batch<T, A>>
{
    using Arch = A;
    using Mask = typename xsimd::batch<T, A>::batch_bool_type;
    static constexpr int width = static_cast<int> (xsimd::batch<T, A>::size);
};

template <typename V>
constexpr bool isScalar = std::is_arithmetic_v<V>;
template <typename V>
constexpr int widthOf = Traits<V>::width;
template <typename V>
using MaskOf = typename Traits<V>::Mask;
// Lanes of T as many as V has.
template <typename V, typename T>
using Like = LanesOf<T, typename Traits<V>::Arch>;
template <typename V>
using IntOf = Like<V, std::int32_t>;

template <typename V>
KELVRA_LANE_INLINE V splat (float x) noexcept
{
    return V (x);
}

template <typename V, typename T>
KELVRA_LANE_INLINE V load (const T* p) noexcept
{
    if constexpr (isScalar<V>)
        return *p;
    else
        return V::load_unaligned (p);
}

template <typename T>
    requires std::is_arithmetic_v<T>
KELVRA_LANE_INLINE void store (T* p, T v) noexcept
{
    *p = v;
}

template <typename T, typename Arch>
KELVRA_LANE_INLINE void store (T* p, const xsimd::batch<T, Arch>& v) noexcept
{
    v.store_unaligned (p);
}

// Lane k.
template <typename T>
    requires std::is_arithmetic_v<T>
KELVRA_LANE_INLINE T laneAt (T v, std::size_t) noexcept
{
    return v;
}

template <typename T, typename Arch>
KELVRA_LANE_INLINE T laneAt (const xsimd::batch<T, Arch>& v, std::size_t k) noexcept
{
    return v.get (k);
}

// Towards zero, as static_cast<int>.
KELVRA_LANE_INLINE std::int32_t truncate (float x) noexcept { return static_cast<std::int32_t> (x); }

template <typename Arch>
KELVRA_LANE_INLINE xsimd::batch<std::int32_t, Arch> truncate (const xsimd::batch<float, Arch>& x) noexcept
{
    return xsimd::to_int (x);
}

KELVRA_LANE_INLINE float toFloat (std::int32_t x) noexcept { return static_cast<float> (x); }

template <typename Arch>
KELVRA_LANE_INLINE xsimd::batch<float, Arch> toFloat (const xsimd::batch<std::int32_t, Arch>& x) noexcept
{
    return xsimd::to_float (x);
}

template <typename V>
KELVRA_LANE_INLINE V wholePart (const V& x) noexcept
{
    return toFloat (truncate (x));
}

KELVRA_LANE_INLINE float absolute (float x) noexcept { return std::abs (x); }

template <typename Arch>
KELVRA_LANE_INLINE xsimd::batch<float, Arch> absolute (const xsimd::batch<float, Arch>& x) noexcept
{
    return xsimd::abs (x);
}

template <typename T>
    requires std::is_arithmetic_v<T>
KELVRA_LANE_INLINE T select (bool mask, T a, T b) noexcept
{
    return mask ? a : b;
}

template <typename T, typename Arch>
KELVRA_LANE_INLINE xsimd::batch<T, Arch> select (const xsimd::batch_bool<T, Arch>& mask, const xsimd::batch<T, Arch>& a,
                                                 const xsimd::batch<T, Arch>& b) noexcept
{
    return xsimd::select (mask, a, b);
}

KELVRA_LANE_INLINE bool allTrue (bool mask) noexcept { return mask; }

template <typename T, typename Arch>
KELVRA_LANE_INLINE bool allTrue (const xsimd::batch_bool<T, Arch>& mask) noexcept
{
    return xsimd::all (mask);
}

// The float, 32-bit word and int lanes of one build.
template <typename Arch>
struct BuildLanes
{
    using Floats = LanesOf<float, Arch>;
    using Words = LanesOf<std::uint32_t, Arch>;
    using Ints = LanesOf<std::int32_t, Arch>;
    static constexpr int width = widthOf<Floats>;
};

// The same bits as the other integer type.
KELVRA_LANE_INLINE std::int32_t toInts (std::uint32_t x) noexcept { return static_cast<std::int32_t> (x); }
KELVRA_LANE_INLINE std::uint32_t toWords (std::int32_t x) noexcept { return static_cast<std::uint32_t> (x); }

template <typename Arch>
KELVRA_LANE_INLINE xsimd::batch<std::int32_t, Arch> toInts (const xsimd::batch<std::uint32_t, Arch>& x) noexcept
{
    return xsimd::bitwise_cast<xsimd::batch<std::int32_t, Arch>> (x);
}

template <typename Arch>
KELVRA_LANE_INLINE xsimd::batch<std::uint32_t, Arch> toWords (const xsimd::batch<std::int32_t, Arch>& x) noexcept
{
    return xsimd::bitwise_cast<xsimd::batch<std::uint32_t, Arch>> (x);
}

// 0, 1, 2, ... across lanes of integers (32-bit words or ints).
template <typename Integers>
KELVRA_LANE_INLINE Integers laneNumbers() noexcept
{
    if constexpr (isScalar<Integers>)
        return 0;
    else
    {
        using T = typename Integers::value_type;
        static constexpr T numbers[] { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
        static_assert (sizeof (numbers) / sizeof (numbers[0]) >= Integers::size);
        return Integers::load_unaligned (numbers);
    }
}

// Lane values set one at a time, then taken as a register, or a register's
// lanes read one at a time.
template <typename V, typename T = float>
struct LaneBuffer
{
    using Register = Like<V, T>;

    alignas (64) T lanes[widthOf<V>] {};

    KELVRA_LANE_INLINE static LaneBuffer of (const Register& values) noexcept
    {
        LaneBuffer buffer;
        lanes::store (buffer.lanes, values);
        return buffer;
    }

    KELVRA_LANE_INLINE void fill (T value) noexcept
    {
        for (auto& lane : lanes)
            lane = value;
    }

    KELVRA_LANE_INLINE T& operator[] (std::size_t k) noexcept { return lanes[k]; }
    KELVRA_LANE_INLINE T operator[] (std::size_t k) const noexcept { return lanes[k]; }
    KELVRA_LANE_INLINE Register get() const noexcept { return lanes::load<Register> (lanes); }
};
} // namespace quor::lanes
