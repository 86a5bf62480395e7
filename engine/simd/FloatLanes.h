#pragma once

#include "engine/simd/ForceInline.h"

#include <cmath>
#include <cstring>
#include <utility>

// Arithmetic written once for a float or for 8 or 16 floats side by side (GCC's
// and Clang's vector extensions). Every lane operation is the IEEE operation
// of the scalar code, without fused multiply-adds or reordering, so a lane
// gives exactly what the scalar expression gives.
// Lane helpers become part of the instruction-set build that calls them.
#define KELVRA_LANE_INLINE KELVRA_FORCE_INLINE

namespace quor::lanes
{
inline float wholePart (float x) noexcept { return static_cast<float> (static_cast<int> (x)); }
inline float absolute (float x) noexcept { return std::abs (x); }
inline float select (bool mask, float a, float b) noexcept { return mask ? a : b; }
} // namespace quor::lanes

#if defined(__GNUC__)
 #define KELVRA_FLOAT_LANES 1

namespace quor::lanes
{
using Float8 = float __attribute__ ((vector_size (32)));
using Int8 = int __attribute__ ((vector_size (32)));
using Float16 = float __attribute__ ((vector_size (64)));
using Int16 = int __attribute__ ((vector_size (64)));

template <typename V>
struct Traits
{
};

template <>
struct Traits<Float8>
{
    using Int = Int8;
    static constexpr int width = 8;
};

template <>
struct Traits<Float16>
{
    using Int = Int16;
    static constexpr int width = 16;
};

template <typename V>
using IntOf = typename Traits<V>::Int;

template <typename V>
constexpr int widthOf = Traits<V>::width;

template <typename V>
KELVRA_LANE_INLINE V splat (float x) noexcept
{
    return V {} + x;
}

template <typename V>
KELVRA_LANE_INLINE V load (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

template <typename V, typename = IntOf<V>>
KELVRA_LANE_INLINE void store (float* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

template <typename V>
KELVRA_LANE_INLINE IntOf<V> truncate (V x) noexcept
{
    return __builtin_convertvector (x, IntOf<V>);
}

template <typename V>
KELVRA_LANE_INLINE V toFloat (IntOf<V> x) noexcept
{
    return __builtin_convertvector (x, V);
}

template <typename V>
KELVRA_LANE_INLINE V wholePart (V x) noexcept
{
    return toFloat<V> (truncate (x));
}

template <typename V>
KELVRA_LANE_INLINE V absolute (V x) noexcept
{
    return (V) ((IntOf<V>) x & 0x7fffffff);
}

template <typename V>
KELVRA_LANE_INLINE V select (IntOf<V> mask, V a, V b) noexcept
{
    return mask ? a : b;
}

namespace detail
{
// One round of a transpose: rows i and i + s (bit s of i clear) swap the
// off-diagonal s x s blocks of their pair.
template <int s, typename V, int... p>
KELVRA_LANE_INLINE V upperBlocks (V a, V b, std::integer_sequence<int, p...>) noexcept
{
    return __builtin_shufflevector (a, b, ((p & s) == 0 ? p : p - s + widthOf<V>)...);
}

template <int s, typename V, int... p>
KELVRA_LANE_INLINE V lowerBlocks (V a, V b, std::integer_sequence<int, p...>) noexcept
{
    return __builtin_shufflevector (a, b, ((p & s) == 0 ? p + s : p + widthOf<V>)...);
}

template <int s, typename V>
KELVRA_LANE_INLINE void swapBlocks (V (&rows)[widthOf<V>]) noexcept
{
    constexpr auto lanes = std::make_integer_sequence<int, widthOf<V>> {};
    for (int i = 0; i < widthOf<V>; ++i)
        if ((i & s) == 0)
        {
            const V a = rows[i], b = rows[i + s];
            rows[i] = upperBlocks<s> (a, b, lanes);
            rows[i + s] = lowerBlocks<s> (a, b, lanes);
        }
    if constexpr (s > 1)
        swapBlocks<s / 2> (rows);
}

template <int s, typename V, int... p>
KELVRA_LANE_INLINE V foldedBy (V a, std::integer_sequence<int, p...>) noexcept
{
    return __builtin_shufflevector (a, a, (p ^ s)...);
}
} // namespace detail

// A square block turned over: afterwards rows[k][j] is what rows[j][k] was.
template <typename V>
KELVRA_LANE_INLINE void transpose (V (&rows)[widthOf<V>]) noexcept
{
    detail::swapBlocks<widthOf<V> / 2> (rows);
}

template <typename Mask, int s>
KELVRA_LANE_INLINE bool allTrueFolding (Mask all) noexcept
{
    // Folded in halves by shuffles rather than lane by lane.
    if constexpr (s >= 1)
    {
        all &= detail::foldedBy<s> (all, std::make_integer_sequence<int, sizeof (Mask) / sizeof (int)> {});
        return allTrueFolding<Mask, s / 2> (all);
    }
    else
        return all[0] != 0;
}

template <typename Mask>
KELVRA_LANE_INLINE bool allTrue (Mask mask) noexcept
{
    return allTrueFolding<Mask, static_cast<int> (sizeof (Mask) / sizeof (int)) / 2> (mask);
}

} // namespace quor::lanes
#endif
