#pragma once

#include "engine/synth/SynthSizes.h"
#include "engine/voice/WaveShape.h"

#include <array>

// One operator's share of the patch, as the voices read it.
struct OperatorParameters
{
    float ratio = 1.0f;    // frequency multiple of the note
    float fine = 0.0f;     // cents
    float level = 0.0f;    // weight in the audible sum, 0..1
    float velSens = 1.0f;  // velocity sensitivity, 0..1
    float gain = 1.0f;     // linear gain of the operator's output
    int shape = 0;         // a WaveShape by its item index (0 sine)
    float attack = 0.1f;   // seconds
    float decay = 1.0f;    // seconds
    float sustain = 1.0f;  // 0..1
    float release = 0.1f;  // seconds
};

// The patch shared by all voices: rewritten once per block by the processor,
// read by the voices while they start notes and render.
struct VoiceParameters
{
    static constexpr int numOperators = SynthSizes::numOperators;

    VoiceParameters() { op[numOperators - 1].velSens = 0.0f; }

    float glide = 0.2f;   // seconds
    float drift = 0.0f;   // random detune amount, 0..1 (50 cents at 1)
    float master = 1.0f;  // linear output gain
    std::array<OperatorParameters, numOperators> op {};
    // matrix[s][d]: how much operator s+1 modulates operator d+1 (only s > d is used).
    std::array<std::array<float, numOperators>, numOperators> matrix {};
    float feedback = 0.0f; // operator 6's self-modulation, 0..1
};
