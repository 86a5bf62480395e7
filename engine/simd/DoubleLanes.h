#pragma once

#include "engine/simd/ForceInline.h"
#include "engine/simd/InstructionSetBuilds.h"

#include <complex>
#include <cstddef>
#include <cstring>

// Lanes of doubles for the delay lines: a (real, imaginary) pair as two lanes,
// and, in the wide builds, eight lanes as one register (AVX-512) or as two of
// four (AVX2) with the same lane operations either way. Every lane operation
// is the IEEE operation of the scalar code.
namespace quor::lanes
{
// What the output ticks of one sample add per pole. With GCC or Clang each
// (real, imaginary) pair is one two-lane vector value, so that the sums run two
// wide; the parts are computed exactly as the scalar complex arithmetic does.
#if defined(__GNUC__)
using GainPair = double __attribute__ ((vector_size (2 * sizeof (double))));

inline GainPair loadPair (const std::complex<double>& value) noexcept
{
    GainPair pair;
    std::memcpy (&pair, &value, sizeof (pair));
    return pair;
}

inline std::complex<double> toComplex (const GainPair& pair) noexcept { return { pair[0], pair[1] }; }
#else
using GainPair = std::complex<double>;
inline const std::complex<double>& loadPair (const std::complex<double>& value) noexcept { return value; }
inline std::complex<double> toComplex (const std::complex<double>& value) noexcept { return value; }
#endif

#if KELVRA_WIDE_BUILDS
// Eight pole lanes, as one vector (AVX-512) or as two of four lanes (AVX2),
// with the same lane operations either way.
using Lanes8 = double __attribute__ ((vector_size (8 * sizeof (double))));
using Quad = double __attribute__ ((vector_size (4 * sizeof (double))));
using SampleLanes = int __attribute__ ((vector_size (8 * sizeof (int))));

struct QuadPair
{
    Quad low, high;

#define KELVRA_QUAD_PAIR_OPERATOR(op)                                                                                                   \
    [[gnu::always_inline]] friend inline QuadPair operator op (const QuadPair& a, const QuadPair& b) noexcept { return { a.low op b.low, a.high op b.high }; } \
    [[gnu::always_inline]] friend inline QuadPair operator op (const QuadPair& a, double b) noexcept { return { a.low op b, a.high op b }; }                    \
    [[gnu::always_inline]] friend inline QuadPair operator op (double a, const QuadPair& b) noexcept { return { a op b.low, a op b.high }; }
    KELVRA_QUAD_PAIR_OPERATOR (+)
    KELVRA_QUAD_PAIR_OPERATOR (-)
    KELVRA_QUAD_PAIR_OPERATOR (*)
#undef KELVRA_QUAD_PAIR_OPERATOR

    KELVRA_FORCE_INLINE QuadPair& operator+= (const QuadPair& b) noexcept { return *this = *this + b; }
};

template <int registerWidth>
struct LaneVector;

// Type: eight pole lanes; Ticks: a lane per tick, one register.
template <>
struct LaneVector<8>
{
    using Type = Lanes8;
    using Ticks = Lanes8;
};

template <>
struct LaneVector<4>
{
    using Type = QuadPair;
    using Ticks = Quad;
};

template <typename Vector>
KELVRA_FORCE_INLINE Vector loadVector (const double* source) noexcept
{
    Vector vector;
    std::memcpy (&vector, source, sizeof (vector));
    return vector;
}

template <typename Vector>
KELVRA_FORCE_INLINE void storeVector (double* target, const Vector& vector) noexcept
{
    std::memcpy (target, &vector, sizeof (vector));
}

// Eight doubles from memory and back, a register at a time.
template <typename Lanes>
KELVRA_FORCE_INLINE Lanes loadLanes (const double* source) noexcept
{
    if constexpr (std::is_same_v<Lanes, QuadPair>)
        return { loadVector<Quad> (source), loadVector<Quad> (source + 4) };
    else
        return loadVector<Lanes> (source);
}

KELVRA_FORCE_INLINE void storeLanes (double* target, const Lanes8& lanes) noexcept { storeVector (target, lanes); }
KELVRA_FORCE_INLINE void storeLanes (double* target, const QuadPair& lanes) noexcept
{
    storeVector (target, lanes.low);
    storeVector (target + 4, lanes.high);
}

KELVRA_FORCE_INLINE double laneAt (const Lanes8& lanes, size_t k) noexcept { return lanes[k]; }
KELVRA_FORCE_INLINE double laneAt (const QuadPair& lanes, size_t k) noexcept { return k < 4 ? lanes.low[k] : lanes.high[k - 4]; }

// The lanes, or +0 in every lane where `keep` is false.
template <typename Vector, typename LaneBits>
KELVRA_FORCE_INLINE Vector keepVectorIf (const Vector& lanes, bool keep) noexcept
{
    static_assert (sizeof (LaneBits) == sizeof (Vector));
    LaneBits bits;
    std::memcpy (&bits, &lanes, sizeof (bits));
    bits &= LaneBits {} - static_cast<long long> (keep);
    Vector kept;
    std::memcpy (&kept, &bits, sizeof (kept));
    return kept;
}

KELVRA_FORCE_INLINE Lanes8 keepIf (const Lanes8& lanes, bool keep) noexcept
{
    using LaneBits = long long __attribute__ ((vector_size (sizeof (Lanes8))));
    return keepVectorIf<Lanes8, LaneBits> (lanes, keep);
}

KELVRA_FORCE_INLINE QuadPair keepIf (const QuadPair& lanes, bool keep) noexcept
{
    using LaneBits = long long __attribute__ ((vector_size (sizeof (Quad))));
    return { keepVectorIf<Quad, LaneBits> (lanes.low, keep), keepVectorIf<Quad, LaneBits> (lanes.high, keep) };
}

// The lanes rounded to float, stored at `target`.
KELVRA_FORCE_INLINE void storeAsFloats (float* target, const Lanes8& lanes) noexcept
{
    using Floats = float __attribute__ ((vector_size (8 * sizeof (float))));
    const auto floats = __builtin_convertvector (lanes, Floats);
    std::memcpy (target, &floats, sizeof (floats));
}

KELVRA_FORCE_INLINE void storeAsFloats (float* target, const Quad& lanes) noexcept
{
    using Floats = float __attribute__ ((vector_size (4 * sizeof (float))));
    const auto floats = __builtin_convertvector (lanes, Floats);
    std::memcpy (target, &floats, sizeof (floats));
}

// Lanes k = 0..4 of eight vectors (say, the poles of eight ticks), one vector
// per k with a lane per source vector: three rounds of pairwise shuffles.
KELVRA_FORCE_INLINE void transposePoles (const Lanes8 (&ticks)[8], Lanes8 (&poles)[5]) noexcept
{
    Lanes8 even[4], odd[4];
    for (int p = 0; p < 4; ++p)
    {
        even[p] = __builtin_shufflevector (ticks[2 * p], ticks[2 * p + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        odd[p] = __builtin_shufflevector (ticks[2 * p], ticks[2 * p + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    Lanes8 quads[2][4];  // poles (0, 4), (2, 6), (1, 5), (3, 7) of ticks 0..3 and 4..7
    for (int h = 0; h < 2; ++h)
    {
        quads[h][0] = __builtin_shufflevector (even[2 * h], even[2 * h + 1], 0, 1, 8, 9, 4, 5, 12, 13);
        quads[h][1] = __builtin_shufflevector (even[2 * h], even[2 * h + 1], 2, 3, 10, 11, 6, 7, 14, 15);
        quads[h][2] = __builtin_shufflevector (odd[2 * h], odd[2 * h + 1], 0, 1, 8, 9, 4, 5, 12, 13);
        quads[h][3] = __builtin_shufflevector (odd[2 * h], odd[2 * h + 1], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    poles[0] = __builtin_shufflevector (quads[0][0], quads[1][0], 0, 1, 2, 3, 8, 9, 10, 11);
    poles[1] = __builtin_shufflevector (quads[0][2], quads[1][2], 0, 1, 2, 3, 8, 9, 10, 11);
    poles[2] = __builtin_shufflevector (quads[0][1], quads[1][1], 0, 1, 2, 3, 8, 9, 10, 11);
    poles[3] = __builtin_shufflevector (quads[0][3], quads[1][3], 0, 1, 2, 3, 8, 9, 10, 11);
    poles[4] = __builtin_shufflevector (quads[0][0], quads[1][0], 4, 5, 6, 7, 12, 13, 14, 15);
}

// The same for four sources with four lanes to a register: lanes 0..3 are a
// 4 x 4 block turned over in two rounds, lane 4 the first of each high half.
KELVRA_FORCE_INLINE void transposePoles (const QuadPair (&ticks)[4], Quad (&poles)[5]) noexcept
{
    const Quad even01 = __builtin_shufflevector (ticks[0].low, ticks[1].low, 0, 4, 2, 6);  // poles 0, 2 of ticks 0, 1
    const Quad odd01 = __builtin_shufflevector (ticks[0].low, ticks[1].low, 1, 5, 3, 7);   // poles 1, 3
    const Quad even23 = __builtin_shufflevector (ticks[2].low, ticks[3].low, 0, 4, 2, 6);
    const Quad odd23 = __builtin_shufflevector (ticks[2].low, ticks[3].low, 1, 5, 3, 7);
    poles[0] = __builtin_shufflevector (even01, even23, 0, 1, 4, 5);
    poles[1] = __builtin_shufflevector (odd01, odd23, 0, 1, 4, 5);
    poles[2] = __builtin_shufflevector (even01, even23, 2, 3, 6, 7);
    poles[3] = __builtin_shufflevector (odd01, odd23, 2, 3, 6, 7);
    const Quad high01 = __builtin_shufflevector (ticks[0].high, ticks[1].high, 0, 4, 0, 4);
    const Quad high23 = __builtin_shufflevector (ticks[2].high, ticks[3].high, 0, 4, 0, 4);
    poles[4] = __builtin_shufflevector (high01, high23, 0, 1, 4, 5);
}
#endif
} // namespace quor::lanes
