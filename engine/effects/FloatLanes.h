#pragma once

#include <cmath>
#include <cstring>

// Arithmetic written once for a float or for eight floats side by side (GCC's
// and Clang's vector extensions). Every lane operation is the IEEE operation
// of the scalar code, without fused multiply-adds or reordering, so a lane
// gives exactly what the scalar expression gives.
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

constexpr int width = 8;

inline Float8 splat (float x) noexcept { return Float8 {} + x; }

inline Float8 load (const float* p) noexcept
{
    Float8 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void store (float* p, Float8 v) noexcept { std::memcpy (p, &v, sizeof (v)); }

inline Int8 truncate (Float8 x) noexcept { return __builtin_convertvector (x, Int8); }
inline Float8 toFloat (Int8 x) noexcept { return __builtin_convertvector (x, Float8); }

inline Float8 wholePart (Float8 x) noexcept { return toFloat (truncate (x)); }
inline Float8 absolute (Float8 x) noexcept { return (Float8) ((Int8) x & 0x7fffffff); }
inline Float8 select (Int8 mask, Float8 a, Float8 b) noexcept { return mask ? a : b; }

// Lanes of a and b (numbered 0-7 and 8-15) picked by constant indices.
template <int... picks>
inline Float8 shuffle (Float8 a, Float8 b) noexcept
{
    static_assert (sizeof... (picks) == width);
 #if defined(__clang__)
    return __builtin_shufflevector (a, b, picks...);
 #else
    return __builtin_shuffle (a, b, Int8 { picks... });
 #endif
}

// An 8 x 8 block turned over: afterwards rows[k][j] is what rows[j][k] was.
inline void transpose (Float8 (&rows)[width]) noexcept
{
    Float8 t[width], u[width];
    for (int i = 0; i < width; i += 2)
    {
        t[i] = shuffle<0, 8, 1, 9, 4, 12, 5, 13> (rows[i], rows[i + 1]);
        t[i + 1] = shuffle<2, 10, 3, 11, 6, 14, 7, 15> (rows[i], rows[i + 1]);
    }
    for (int i = 0; i < width; i += 4)
    {
        u[i] = shuffle<0, 1, 8, 9, 4, 5, 12, 13> (t[i], t[i + 2]);
        u[i + 1] = shuffle<2, 3, 10, 11, 6, 7, 14, 15> (t[i], t[i + 2]);
        u[i + 2] = shuffle<0, 1, 8, 9, 4, 5, 12, 13> (t[i + 1], t[i + 3]);
        u[i + 3] = shuffle<2, 3, 10, 11, 6, 7, 14, 15> (t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; ++i)
    {
        rows[i] = shuffle<0, 1, 2, 3, 8, 9, 10, 11> (u[i], u[i + 4]);
        rows[i + 4] = shuffle<4, 5, 6, 7, 12, 13, 14, 15> (u[i], u[i + 4]);
    }
}

// Whether eight lanes are one vector register here: x86-64 processors without
// AVX2 split them into halves and run lane code slower than scalar code.
inline bool areNative() noexcept
{
 #if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports ("avx2");
 #else
    return true;
 #endif
}

inline bool allTrue (Int8 mask) noexcept
{
    // Folded in halves by shuffles rather than lane by lane.
    auto all = (Float8) mask;
    all = (Float8) ((Int8) all & (Int8) shuffle<4, 5, 6, 7, 0, 1, 2, 3> (all, all));
    all = (Float8) ((Int8) all & (Int8) shuffle<2, 3, 0, 1, 6, 7, 4, 5> (all, all));
    all = (Float8) ((Int8) all & (Int8) shuffle<1, 0, 3, 2, 5, 4, 7, 6> (all, all));
    return ((Int8) all)[0] != 0;
}
} // namespace quor::lanes
#endif
