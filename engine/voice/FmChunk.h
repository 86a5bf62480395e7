#pragma once

#include "engine/synth/SynthSizes.h"
#include "engine/voice/WaveShape.h"

#include <cstdint>

// What the voice's chunk loops work on: a chunk of up to chunkSize samples of
// one operator, or of the operator-6 feedback chains of several voices.
namespace quor::fm
{
inline constexpr int chunkSize = 128;

// The inputs that modulate one operator's phase: out[s] x amount[s] summed in
// the order given (the highest operator first).
struct ModulationSources
{
    static constexpr int capacity = SynthSizes::maxModulatorsPerOperator;
    const float* in[capacity];
    float amount[capacity];
    int count = 0;
};

// One operator's chunk: ((wave x envelope) x velocity factor) x gain into out,
// the wave of shape (any but noise) at the phases modulated by the sources, and
// out x level added to the voice's sum (nothing where level is 0).
struct OperatorChunk
{
    WaveShape shape;
    const std::uint32_t* phase;
    const ModulationSources* modulation;
    const float* envelope;
    float velocityFactor, gain, level;
    float* out;
};

// One voice's operator-6 sine feedback chain for a chunk, run beside other
// voices' chains. Its arrays have room for chunkSize samples: the chains
// read and write whole registers past the chunk's end.
struct FeedbackLane
{
    const std::uint32_t* phase;
    const float* scaledEnvelope; // envelope / 2^24
    float velocityFactor, gain, feedback, last;
    float* out;
};
} // namespace quor::fm
