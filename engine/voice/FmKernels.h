#pragma once

#include "engine/simd/ForceInline.h"
#include "engine/voice/FmWaves.h"

#include <cmath>
#include <cstdint>

// The operators' per-chunk loops over arrays. The helpers are inlined where
// they are used, so that each is built for its caller's instruction set.
namespace quor::fm
{
inline constexpr int chunkSize = 128;

// One operator's output for a chunk, its phase modulated by the chunk's
// modulation inputs (null: none): ((wave x envelope) x velocity factor) x gain.
template <typename Wave>
KELVRA_FORCE_INLINE void renderModulated (Wave wave, const uint32_t* phases, const float* modulation, const float* envelope,
                                          float velocityFactor, float gain, float* out, int numSamples) noexcept
{
    alignas (16) uint32_t phase[chunkSize];
    if (modulation != nullptr)
    {
        // Offsets within +-2^31 convert in 32 bits (in vectors); anything else takes the 64-bit way.
        alignas (16) float scaled[chunkSize];
        int outOfRange = 0;
        for (int i = 0; i < numSamples; ++i)
        {
            scaled[i] = modulation[i] * phaseUnitsPerModulation;
            outOfRange |= ! (std::abs (scaled[i]) < 2147483520.0f) ? 1 : 0;
        }

        if (outOfRange == 0)
            for (int i = 0; i < numSamples; ++i)
                phase[i] = phases[i] + (uint32_t) (int32_t) scaled[i];
        else
            for (int i = 0; i < numSamples; ++i)
                phase[i] = phases[i] + modulationOffset (modulation[i]);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            phase[i] = phases[i];
    }

    for (int i = 0; i < numSamples; ++i)
        out[i] = wave (phase[i]) * envelope[i] * velocityFactor * gain;
}

// renderModulated with the wave of a shape index (0..3).
KELVRA_FORCE_INLINE void renderShape (int shape, const uint32_t* phases, const float* modulation, const float* envelope,
                                      float velocityFactor, float gain, float* out, int numSamples) noexcept
{
    withWave (shape, [&] (auto wave) KELVRA_FORCE_INLINE_LAMBDA { renderModulated (wave, phases, modulation, envelope, velocityFactor, gain, out, numSamples); });
}

// Operator 6 with feedback: each sample is modulated by the one before; returns the last.
template <typename Wave>
float renderFeedback (Wave wave, const uint32_t* phases, float feedback, float last, const float* envelope,
                      float velocityFactor, float gain, float* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float w = wave (phases[i] + modulationOffset (feedback * last));
        last = w * envelope[i] * velocityFactor * gain;
        out[i] = last;
    }
    return last;
}

// One voice's operator-6 sine feedback chain for a chunk, run beside other voices' chains.
struct FeedbackLane
{
    const uint32_t* phase;
    const float* scaledEnvelope; // envelope / 2^24
    float velocityFactor, gain, feedback, last;
    float* out;
};

// Divides the envelope by 2^24 where that is exact for every sample (each is
// 0 or far from the subnormal range); false, and nothing changed, otherwise.
KELVRA_FORCE_INLINE bool scaleEnvelopeExactly (float* envelope, int numSamples) noexcept
{
    bool exact = true;
    for (int i = 0; i < numSamples; ++i)
        exact = exact && (envelope[i] == 0.0f || std::abs (envelope[i]) >= 1.0e-29f);
    if (exact)
        for (int i = 0; i < numSamples; ++i)
            envelope[i] *= 1.0f / 16777216.0f;
    return exact;
}

// The sine feedback chains of several voices side by side, a group of up to
// eight at a time; each lane's `last` is left at its final output. The chain
// is one multiplication shorter than renderFeedback's: (value / 2^24) x e
// equals value x (e / 2^24) exactly while e / 2^24 is a normal number.
void renderSineFeedback (FeedbackLane* lanes, int numLanes, int numSamples) noexcept;
} // namespace quor::fm
