#pragma once

#include "libraries/dsp/MonoProcessor.h"

#include <cmath>

namespace quor
{
// Zero-delay-feedback (topology-preserving) filter; the template argument is the
// filter order. The library provides only the first-order filter, ZVAFilter<1>.
template <int Order>
class ZVAFilter;

template <>
class ZVAFilter<1> : public MonoProcessor
{
public:
    enum Mode
    {
        LowPass = 0,
        HighPass = 1,
        AllPass = 2
    };

    using Saturation = float (*) (float);

    // Clamps to 20..20000 Hz; a value within 1e-8 of the stored cutoff (or NaN) is ignored.
    void setCutoff (float hertz);

    // Clears the state and recomputes G from the stored cutoff; a rate that is
    // not above 0 (or NaN) changes nothing.
    void prepare (float newSampleRate);

    float processSample (float x) override;
    void process (const float* input, float* output, size_t count) override;

    float sampleRate = 44100.0f;
    float cutoff = 3000.0f;
    float resonance = 0.707f; // read only by higher orders
    int mode = LowPass;
    float state = 0.0f;
    float secondState = 0.0f; // read only by higher orders
    float G = 0.0f;
    float spare[3] {}; // read only by higher orders
    Saturation saturation = [] (float x) { return std::tanh (x); }; // not called by the first order

private:
    void updateGain() noexcept;
};
} // namespace quor
