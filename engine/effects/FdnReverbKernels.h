#pragma once

// The reverb kernel's helpers, written once for a float or for lanes of
// floats, and the recursive sections it runs sample by sample; the per-sample
// definition, FdnReverb::process, runs on them too. Included only by the
// reverb's own files; the helpers have internal linkage, so that each
// instruction-set build keeps its own.
#include "engine/effects/FdnReverb.h"
#include "engine/effects/RingIndex.h"
#include "engine/simd/FloatLanes.h"

namespace quor
{
namespace
{

// Written once for a float or for lanes of floats; the selects choose between
// constants, so loops over lanes stay vectorised.
template <typename T>
KELVRA_LANE_INLINE T wrapPhase (T phase) noexcept
{
    // x - 0 is x, while x + 0 turns -0 into +0: the same values as subtracting
    // and adding selected constants, with a shorter dependency chain.
    phase = lanes::select (phase >= 1.0f, phase - 1.0f, phase);
    return lanes::select (phase < 0.0f, phase + 1.0f, phase + 0.0f);
}

// Brings a read position into [0, size) by adding or subtracting the size once;
// a position further out (only absurd modulation depths get there) reads 0.
template <typename T>
KELVRA_LANE_INLINE T wrapPosition (T r, T size) noexcept
{
    r += lanes::select (r < 0.0f, size, T {} + 0.0f);
    r -= lanes::select (r >= size, size, T {} + 0.0f);
    // Two selects rather than one on both conditions, which GCC would split
    // into single lanes for sixteen.
    const T inside = lanes::select (r < size, r, T {} + 0.0f);
    return lanes::select (inside >= 0.0f, inside, T {} + 0.0f);
}

template <typename T>
KELVRA_LANE_INLINE T catmullRom (T ym1, T y0, T y1, T y2, T f) noexcept
{
    const T c1 = 0.5f * (y1 - ym1);
    const T c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const T c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
    return ((c3 * f + c2) * f + c1) * f + y0;
}

struct Neighbours
{
    float ym1, y0, y1, y2;
};

inline Neighbours neighboursAt (const float* data, int size, int i) noexcept
{
    const int im1 = ring::previous (i, size);
    const int i1 = ring::next (i, size);
    const int i2 = ring::next (i1, size);
    return { data[im1], data[i], data[i1], data[i2] };
}

// The all-pass step on its delayed sample and input: what goes into the delay
// (g d + x) and what comes out (d - g (g d + x)); for a float or for lanes.
template <typename T>
struct AllpassStep
{
    T fed, out;
};

template <typename T>
KELVRA_LANE_INLINE AllpassStep<T> allpassStep (float g, T delayed, T input) noexcept
{
    const T v = g * delayed + input;
    return { v, delayed - g * v };
}

// A swept all-pass's read offset behind its write position: base delay plus
// the sweep, from the sines s1 of 1.23 x phase and s0 of the phase.
template <typename T>
KELVRA_LANE_INLINE T allpassSweepOffset (T s1, T s0, T depth, T delay) noexcept
{
    return (0.3f * s1 + 0.7f * s0) * depth + delay;
}

template <typename T>
KELVRA_LANE_INLINE T allpassOffset (T lfoPhase, float phaseOffset, T depth, T delay) noexcept
{
    return allpassSweepOffset (fastSineOf (1.23f * lfoPhase + phaseOffset), fastSineOf (lfoPhase + phaseOffset), depth, delay);
}

// The swept all-pass's recurrence: each sample it reads this offset behind
// its write position, then its LFO phase advances by rate / sample rate
// (wrapPhase). Where no all-pass is `modulated` the offset is the delay alone,
// the same value: the sweep (finite) times a depth of 0 is a zero, and a zero
// plus the delay is the delay.
template <typename T>
KELVRA_LANE_INLINE T allpassReadOffset (T phase, T depth, T delay, bool modulated, float phaseOffset = 0.0f) noexcept
{
    return modulated ? allpassOffset (phase, phaseOffset, depth, delay) : delay;
}
} // namespace

template <size_t N>
KELVRA_FORCE_INLINE void FdnReverb::SmoothedSections<N>::process (const float* x, float* y) noexcept
{
    for (size_t i = 0; i < N; ++i)
    {
        b0[i] += (targetB0[i] - b0[i]) * smoothing;
        b1[i] += (targetB1[i] - b1[i]) * smoothing;
        a1[i] += (targetA1[i] - a1[i]) * smoothing;

        y[i] = b0[i] * x[i] + z[i];
        z[i] = b1[i] * x[i] - a1[i] * y[i];
    }
}

// The output section, the pre-delay and the output filters, for one sample of
// the taps' sum.
KELVRA_FORCE_INLINE float FdnReverb::outputChain (float tapSum) noexcept
{
    float o;
    outputSection.process (&tapSum, &o);

    if (preDelaySamples > 0)
    {
        const int size = static_cast<int> (preDelay.size());
        preDelay[static_cast<size_t> (preDelayWritePos)] = o;
        o = preDelay[static_cast<size_t> (ring::behind (preDelayWritePos, preDelaySamples, size))];
        preDelayWritePos = ring::next (preDelayWritePos, size);
    }

    o = highPass.processSample (0, o);
    return lowPass.processSample (0, o);
}
} // namespace quor
