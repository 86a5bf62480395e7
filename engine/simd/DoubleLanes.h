#pragma once

#include "engine/simd/Lanes.h"

#include <cstddef>
#include <cstdint>

// Lanes of doubles for the delay lines' poles: in the builds for AVX-512 and
// AVX2 eight lanes as one register or two, in the scalar build one plain
// double per pole in use.
namespace quor::lanes
{
// The lanes of `used` poles as the registers of one instruction set, whole
// registers of them: for eight poles one register of eight doubles (AVX-512)
// or two of four (AVX2), in the scalar build one double per pole.
template <typename Arch, std::size_t used>
struct PoleLanes
{
    using Register = Doubles<Arch>;
    static constexpr std::size_t perRegister = static_cast<std::size_t> (widthOf<Register>);
    static constexpr std::size_t registers = (used + perRegister - 1) / perRegister;
    static constexpr std::size_t count = registers * perRegister;

    Register part[registers];

    KELVRA_FORCE_INLINE static PoleLanes load (const double* source) noexcept
    {
        PoleLanes lanes;
        for (std::size_t r = 0; r < registers; ++r)
            lanes.part[r] = quor::lanes::load<Register> (source + r * perRegister);
        return lanes;
    }

    KELVRA_FORCE_INLINE static PoleLanes splat (double value) noexcept
    {
        PoleLanes lanes;
        for (auto& p : lanes.part)
            p = Register (value);
        return lanes;
    }

    KELVRA_FORCE_INLINE void store (double* target) const noexcept
    {
        for (std::size_t r = 0; r < registers; ++r)
            quor::lanes::store (target + r * perRegister, part[r]);
    }

    // The lanes one by one: lanes()[k] is lane k.
    struct Values
    {
        alignas (64) double lane[count];
        KELVRA_FORCE_INLINE double operator[] (std::size_t k) const noexcept { return lane[k]; }
    };

    KELVRA_FORCE_INLINE Values lanes() const noexcept
    {
        Values values;
        store (values.lane);
        return values;
    }

    // The lanes, or +0 in every lane where `keep` is false.
    KELVRA_FORCE_INLINE PoleLanes keptIf (bool keep) const noexcept
    {
        PoleLanes kept;
        if constexpr (isScalar<Register>)
        {
            for (std::size_t r = 0; r < registers; ++r)
                kept.part[r] = keep ? part[r] : 0.0;
        }
        else
        {
            const auto mask = xsimd::bitwise_cast<Register> (xsimd::batch<std::int64_t, Arch> (-static_cast<std::int64_t> (keep)));
            for (std::size_t r = 0; r < registers; ++r)
                kept.part[r] = part[r] & mask;
        }
        return kept;
    }

    template <typename Operation>
    KELVRA_FORCE_INLINE static PoleLanes each (const PoleLanes& a, const PoleLanes& b, Operation operation) noexcept
    {
        PoleLanes result;
        for (std::size_t r = 0; r < registers; ++r)
            result.part[r] = operation (a.part[r], b.part[r]);
        return result;
    }

#define KELVRA_POLE_LANES_OPERATOR(op)                                                                                    \
    KELVRA_FORCE_INLINE friend PoleLanes operator op (const PoleLanes& a, const PoleLanes& b) noexcept                    \
    {                                                                                                                     \
        return each (a, b, [] (const Register& x, const Register& y) KELVRA_FORCE_INLINE_LAMBDA { return x op y; });      \
    }                                                                                                                     \
    KELVRA_FORCE_INLINE friend PoleLanes operator op (const PoleLanes& a, double b) noexcept { return a op splat (b); }   \
    KELVRA_FORCE_INLINE friend PoleLanes operator op (double a, const PoleLanes& b) noexcept { return splat (a) op b; }
    KELVRA_POLE_LANES_OPERATOR (+)
    KELVRA_POLE_LANES_OPERATOR (-)
    KELVRA_POLE_LANES_OPERATOR (*)
#undef KELVRA_POLE_LANES_OPERATOR

    KELVRA_FORCE_INLINE PoleLanes& operator+= (const PoleLanes& b) noexcept { return *this = *this + b; }
};

// Lanes k = 0..4 of one register's worth of sources (say, the poles of that
// many ticks), one register per k with a lane per source. Shuffles only: no
// value changes.
template <std::size_t used>
KELVRA_FORCE_INLINE void transposePoles (const PoleLanes<simd::Scalar, used> (&ticks)[1], double (&poles)[5]) noexcept
{
    static_assert (used >= 5);
    for (std::size_t k = 0; k < 5; ++k)
        poles[k] = ticks[0].part[k];
}

template <typename Arch, std::size_t used>
KELVRA_FORCE_INLINE void transposePoles (const PoleLanes<Arch, used> (&ticks)[PoleLanes<Arch, used>::perRegister],
                                         DoubleBatch<Arch> (&poles)[5]) noexcept
{
    static_assert (used >= 5);
    constexpr auto width = PoleLanes<Arch, used>::perRegister;
#if XSIMD_WITH_AVX512F
    if constexpr (width == 8)
    {
        // Three rounds of pairwise shuffles: pairs, quads, halves.
        __m512d even[4], odd[4];
        for (int p = 0; p < 4; ++p)
        {
            even[p] = _mm512_unpacklo_pd (ticks[2 * p].part[0], ticks[2 * p + 1].part[0]);
            odd[p] = _mm512_unpackhi_pd (ticks[2 * p].part[0], ticks[2 * p + 1].part[0]);
        }
        const __m512i lowPairs = _mm512_setr_epi64 (0, 1, 8, 9, 4, 5, 12, 13);
        const __m512i highPairs = _mm512_setr_epi64 (2, 3, 10, 11, 6, 7, 14, 15);
        __m512d quads[2][4];  // poles (0, 4), (2, 6), (1, 5), (3, 7) of ticks 0..3 and 4..7
        for (int h = 0; h < 2; ++h)
        {
            quads[h][0] = _mm512_permutex2var_pd (even[2 * h], lowPairs, even[2 * h + 1]);
            quads[h][1] = _mm512_permutex2var_pd (even[2 * h], highPairs, even[2 * h + 1]);
            quads[h][2] = _mm512_permutex2var_pd (odd[2 * h], lowPairs, odd[2 * h + 1]);
            quads[h][3] = _mm512_permutex2var_pd (odd[2 * h], highPairs, odd[2 * h + 1]);
        }
        poles[0] = _mm512_shuffle_f64x2 (quads[0][0], quads[1][0], _MM_SHUFFLE (1, 0, 1, 0));
        poles[1] = _mm512_shuffle_f64x2 (quads[0][2], quads[1][2], _MM_SHUFFLE (1, 0, 1, 0));
        poles[2] = _mm512_shuffle_f64x2 (quads[0][1], quads[1][1], _MM_SHUFFLE (1, 0, 1, 0));
        poles[3] = _mm512_shuffle_f64x2 (quads[0][3], quads[1][3], _MM_SHUFFLE (1, 0, 1, 0));
        poles[4] = _mm512_shuffle_f64x2 (quads[0][0], quads[1][0], _MM_SHUFFLE (3, 2, 3, 2));
        return;
    }
#endif
#if XSIMD_WITH_AVX
    if constexpr (width == 4)
    {
        // Lanes 0..3 are a 4 x 4 block turned over in two rounds, lane 4 the
        // first of each second register.
        const __m256d even01 = _mm256_unpacklo_pd (ticks[0].part[0], ticks[1].part[0]);  // poles 0, 2 of ticks 0, 1
        const __m256d odd01 = _mm256_unpackhi_pd (ticks[0].part[0], ticks[1].part[0]);   // poles 1, 3
        const __m256d even23 = _mm256_unpacklo_pd (ticks[2].part[0], ticks[3].part[0]);
        const __m256d odd23 = _mm256_unpackhi_pd (ticks[2].part[0], ticks[3].part[0]);
        poles[0] = _mm256_permute2f128_pd (even01, even23, 0x20);
        poles[1] = _mm256_permute2f128_pd (odd01, odd23, 0x20);
        poles[2] = _mm256_permute2f128_pd (even01, even23, 0x31);
        poles[3] = _mm256_permute2f128_pd (odd01, odd23, 0x31);
        const __m256d high01 = _mm256_unpacklo_pd (ticks[0].part[1], ticks[1].part[1]);
        const __m256d high23 = _mm256_unpacklo_pd (ticks[2].part[1], ticks[3].part[1]);
        poles[4] = _mm256_permute2f128_pd (high01, high23, 0x20);
        return;
    }
#endif
    // Elsewhere lane by lane.
    for (std::size_t k = 0; k < 5; ++k)
    {
        alignas (64) double lanes[width];
        for (std::size_t j = 0; j < width; ++j)
            lanes[j] = ticks[j].lanes()[k];
        poles[k] = DoubleBatch<Arch>::load_aligned (lanes);
    }
}

// source[0], source[2], source[4], ...: one register's worth of every other
// double, read from the two registers' worth at `source` (all of which must be
// readable), in registers rather than through memory.
template <typename Arch>
KELVRA_FORCE_INLINE Doubles<Arch> loadEveryOther (const double* source) noexcept
{
    using Register = Doubles<Arch>;
    constexpr auto width = static_cast<std::size_t> (widthOf<Register>);
    if constexpr (width == 1)
        return source[0];
#if XSIMD_WITH_AVX512F
    if constexpr (width == 8)
        return _mm512_permutex2var_pd (_mm512_loadu_pd (source), _mm512_setr_epi64 (0, 2, 4, 6, 8, 10, 12, 14), _mm512_loadu_pd (source + 8));
#endif
#if XSIMD_WITH_AVX2
    if constexpr (width == 4)
    {
        const __m256d evens = _mm256_unpacklo_pd (_mm256_loadu_pd (source), _mm256_loadu_pd (source + 4));  // 0, 4, 2, 6
        return _mm256_permute4x64_pd (evens, _MM_SHUFFLE (3, 1, 2, 0));
    }
#endif
    alignas (64) double lanes[width];
    for (std::size_t j = 0; j < width; ++j)
        lanes[j] = source[2 * j];
    return quor::lanes::load<Register> (lanes);
}

// Copies of an int, stored together.
template <typename Arch, std::size_t count>
struct IntCopies
{
    int value;
    KELVRA_FORCE_INLINE static IntCopies splat (int v) noexcept { return { v }; }
    KELVRA_FORCE_INLINE void store (int* target) const noexcept
    {
        for (std::size_t j = 0; j < count; ++j)
            target[j] = value;
    }
};

#if XSIMD_WITH_AVX
template <typename Arch>
    requires (! std::is_same_v<Arch, simd::Scalar>)
struct IntCopies<Arch, 8>
{
    __m256i lanes;
    KELVRA_FORCE_INLINE static IntCopies splat (int value) noexcept { return { _mm256_set1_epi32 (value) }; }
    KELVRA_FORCE_INLINE void store (int* target) const noexcept { _mm256_storeu_si256 (reinterpret_cast<__m256i*> (target), lanes); }
};
#endif

// The lanes rounded to float, stored at `target`.
KELVRA_FORCE_INLINE void storeAsFloats (float* target, double lane) noexcept { *target = static_cast<float> (lane); }

template <typename Arch>
KELVRA_FORCE_INLINE void storeAsFloats (float* target, const xsimd::batch<double, Arch>& lanes) noexcept
{
    constexpr auto width = xsimd::batch<double, Arch>::size;
#if XSIMD_WITH_AVX512F
    if constexpr (width == 8)
    {
        _mm256_storeu_ps (target, _mm512_cvtpd_ps (lanes));
        return;
    }
#endif
#if XSIMD_WITH_AVX
    if constexpr (width == 4)
    {
        _mm_storeu_ps (target, _mm256_cvtpd_ps (lanes));
        return;
    }
#endif
    for (std::size_t j = 0; j < width; ++j)
        target[j] = static_cast<float> (lanes.get (j));
}
} // namespace quor::lanes
