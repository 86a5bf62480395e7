#pragma once

#include "libraries/dsp/MonoProcessor.h"

namespace quor
{
// The template argument is the number of feed-forward coefficients; the library
// provides only the second-order section, Biquad<3>.
template <int NumCoefficients>
class Biquad;

// Second-order section in transposed direct form II. The output mixes the
// filtered signal and the unfiltered input; the defaults pass the input unchanged.
template <>
class Biquad<3> : public MonoProcessor
{
public:
    float processSample (float x) override
    {
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return filteredGain * y + inputGain * x;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f;
    float filteredGain = 1.0f;
    float inputGain = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};
} // namespace quor
