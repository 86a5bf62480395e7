#pragma once

#include "engine/simd/ForceInline.h"
#include "engine/voice/FmChunk.h"
#include "engine/simd/Lanes.h"
#include "engine/voice/FmWaves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

// The voice's operations on a chunk, each written once over the lane types of
// a build (lanes::BuildLanes): a register of samples at a time and the samples
// past the last whole register one by one. They become part of their caller,
// and so of its instruction-set build.
namespace quor::fm
{
// body (i, BuildLanes) for each register of samples from i, then for each
// sample left over with the scalar types.
template <typename Arch, typename Body>
KELVRA_FORCE_INLINE void forEachRegister (int numSamples, Body&& body)
{
    constexpr int width = lanes::BuildLanes<Arch>::width;
    int i = 0;
    if constexpr (width > 1)
        for (; i + width <= numSamples; i += width)
            body (i, lanes::BuildLanes<Arch> {});
    for (; i < numSamples; ++i)
        body (i, lanes::BuildLanes<simd::Scalar> {});
}

// ((wave x envelope) x velocity factor) x gain.
template <typename Floats, typename Factor>
KELVRA_FORCE_INLINE Floats applyGains (const Floats& wave, const Floats& envelope, const Factor& velocityFactor, const Factor& gain) noexcept
{
    return wave * envelope * velocityFactor * gain;
}

// The phase run of an operator that neither drifts nor glides: out[i] =
// phase + i x step (modulo 2^32); returns the phase after the chunk.
template <typename Arch>
KELVRA_FORCE_INLINE uint32_t runPhases (uint32_t phase, uint32_t step, uint32_t* out, int numSamples) noexcept
{
    using Words = typename lanes::BuildLanes<Arch>::Words;
    constexpr int width = lanes::BuildLanes<Arch>::width;
    Words run = Words (phase) + lanes::laneNumbers<Words>() * Words (step);
    const Words stride = Words (step * (uint32_t) width);
    int i = 0;
    for (; i + width <= numSamples; i += width, run = run + stride)
        lanes::store (out + i, run);
    for (uint32_t next = phase + (uint32_t) i * step; i < numSamples; ++i, next += step)
        out[i] = next;
    return phase + (uint32_t) numSamples * step;
}

// The modulation of sample i: amount x input, summed from the first source on.
template <typename Floats, std::size_t numSources>
KELVRA_FORCE_INLINE Floats modulationAt (const std::array<const float*, numSources>& in, const std::array<float, numSources>& amount,
                                         int i) noexcept
{
    Floats sum = amount[0] * lanes::load<Floats> (in[0] + i);
    for (std::size_t s = 1; s < numSources; ++s)
        sum = sum + amount[s] * lanes::load<Floats> (in[s] + i);
    return sum;
}

// out[i] = phases[i] + the phase offset of sample i's modulation. Offsets
// within +-2^31 convert in 32 bits (in registers); a chunk with any other
// takes the 64-bit way.
template <typename Arch, std::size_t numSources>
KELVRA_FORCE_INLINE void modulatePhases (const std::array<const float*, numSources>& in, const std::array<float, numSources>& amount,
                                         const uint32_t* phases, uint32_t* out, int numSamples) noexcept
{
    alignas (64) float scaled[chunkSize];
    int outOfRange = 0;
    forEachRegister<Arch> (numSamples, [&] (int i, auto types) KELVRA_FORCE_INLINE_LAMBDA {
        using Floats = typename decltype (types)::Floats;
        const Floats offset = modulationAt<Floats> (in, amount, i) * phaseUnitsPerModulation;
        lanes::store (scaled + i, offset);
        outOfRange |= lanes::allTrue (lanes::absolute (offset) < largestOffsetIn32Bits) ? 0 : 1;
    });

    if (outOfRange == 0)
        forEachRegister<Arch> (numSamples, [&] (int i, auto types) KELVRA_FORCE_INLINE_LAMBDA {
            using Floats = typename decltype (types)::Floats;
            using Words = typename decltype (types)::Words;
            const auto offset = lanes::toWords (lanes::truncate (lanes::load<Floats> (scaled + i)));
            lanes::store (out + i, lanes::load<Words> (phases + i) + offset);
        });
    else
        for (int i = 0; i < numSamples; ++i)
            out[i] = phases[i] + wrappedOffset (scaled[i]);
}

// sum += out x level.
template <typename Floats>
KELVRA_FORCE_INLINE void addLevel (const Floats& out, float level, float* sum) noexcept
{
    lanes::store (sum, lanes::load<Floats> (sum) + out * level);
}

template <typename Arch>
KELVRA_FORCE_INLINE void addLevels (const float* out, float level, float* sum, int numSamples) noexcept
{
    forEachRegister<Arch> (numSamples, [&] (int i, auto types) KELVRA_FORCE_INLINE_LAMBDA {
        addLevel (lanes::load<typename decltype (types)::Floats> (out + i), level, sum + i);
    });
}

// One operator's chunk (see OperatorChunk) with its number of modulation
// sources; what the loop reads is held apart from what it writes.
template <typename Arch, std::size_t numSources, typename Wave>
KELVRA_FORCE_INLINE void renderOperator (Wave wave, const OperatorChunk& op, float* sum, int numSamples) noexcept
{
    std::array<const float*, numSources> in {};
    std::array<float, numSources> amount {};
    for (std::size_t s = 0; s < numSources; ++s)
    {
        in[s] = op.modulation->in[s];
        amount[s] = op.modulation->amount[s];
    }
    const uint32_t* const phases = op.phase;
    const float* const envelope = op.envelope;
    float* const out = op.out;
    const float velocityFactor = op.velocityFactor, gain = op.gain, level = op.level;

    // The modulated phases first, in passes of their own: short chains, so
    // that many registers are in flight at once.
    alignas (64) uint32_t modulated[chunkSize];
    if constexpr (numSources > 0)
        modulatePhases<Arch> (in, amount, phases, modulated, numSamples);
    const uint32_t* const phase = numSources > 0 ? modulated : phases;

    forEachRegister<Arch> (numSamples, [&] (int i, auto types) KELVRA_FORCE_INLINE_LAMBDA {
        using Floats = typename decltype (types)::Floats;
        using Words = typename decltype (types)::Words;
        lanes::store (out + i, applyGains (wave (lanes::load<Words> (phase + i)), lanes::load<Floats> (envelope + i), velocityFactor, gain));
    });
    if (level != 0.0f)
        addLevels<Arch> (out, level, sum, numSamples);
}

template <typename Arch>
KELVRA_FORCE_INLINE void renderOperator (const OperatorChunk& op, float* sum, int numSamples) noexcept
{
    const int numSources = op.modulation != nullptr ? op.modulation->count : 0;
    withWave (op.shape, [&] (auto wave) KELVRA_FORCE_INLINE_LAMBDA {
        switch (numSources)
        {
            case 0: renderOperator<Arch, 0> (wave, op, sum, numSamples); break;
            case 1: renderOperator<Arch, 1> (wave, op, sum, numSamples); break;
            case 2: renderOperator<Arch, 2> (wave, op, sum, numSamples); break;
            case 3: renderOperator<Arch, 3> (wave, op, sum, numSamples); break;
            case 4: renderOperator<Arch, 4> (wave, op, sum, numSamples); break;
            default: renderOperator<Arch, 5> (wave, op, sum, numSamples); break;
        }
    });
}

// The voice's output: gain x sum, added to each channel from offset on.
template <typename Arch>
KELVRA_FORCE_INLINE void addToChannels (const float* sum, float gain, float* const* channels, int numChannels, int offset, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        float* const channel = channels[c] + offset;
        forEachRegister<Arch> (numSamples, [&] (int i, auto types) KELVRA_FORCE_INLINE_LAMBDA {
            using Floats = typename decltype (types)::Floats;
            lanes::store (channel + i, lanes::load<Floats> (channel + i) + gain * lanes::load<Floats> (sum + i));
        });
    }
}

// Divides the envelope by 2^24 where that is exact for every sample (each is
// 0 or far from the subnormal range); false, and nothing changed, otherwise.
template <typename Arch>
KELVRA_FORCE_INLINE bool scaleEnvelopeExactly (float* envelope, int numSamples) noexcept
{
    int inexact = 0;
    forEachRegister<Arch> (numSamples, [&] (int i, auto types) KELVRA_FORCE_INLINE_LAMBDA {
        const auto e = lanes::load<typename decltype (types)::Floats> (envelope + i);
        inexact |= lanes::allTrue ((e == 0.0f) || (lanes::absolute (e) >= 1.0e-29f)) ? 0 : 1;
    });
    const bool exact = inexact == 0;
    if (exact)
        forEachRegister<Arch> (numSamples, [&] (int i, auto types) KELVRA_FORCE_INLINE_LAMBDA {
            using Floats = typename decltype (types)::Floats;
            lanes::store (envelope + i, lanes::load<Floats> (envelope + i) * (1.0f / 16777216.0f));
        });
    return exact;
}

// Operator 6 with feedback, one voice alone: each sample is modulated by the
// one before; returns the last. Serial, so in scalars.
template <typename Wave>
float renderFeedback (Wave wave, const uint32_t* phases, float feedback, float last, const float* envelope,
                      float velocityFactor, float gain, float* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float w = wave (phases[i] + modulationOffset (feedback * last));
        last = applyGains (w, envelope[i], velocityFactor, gain);
        out[i] = last;
    }
    return last;
}
} // namespace quor::fm
