#pragma once

#include "libraries/dsp/Delay.h"
#include "libraries/dsp/ZVAFilter.h"

#include <optional>

namespace quor
{
// The pass-through input filter of the Schroeder engine.
struct SREEmptyFilter
{
    float processSample (float x) const noexcept { return x; }
};

// Feedback comb with a low-pass in its loop (Moorer): the delayed signal is the
// output, and input + feedback x lowpass (delayed) is written back.
class CombFilterWithLPF : public Delay
{
public:
    CombFilterWithLPF (float loopDelay, float loopGain, float dampingHz);

    float processSample (float x) override;
    void prepare (float newSampleRate) override;

    std::optional<float> reverbTime;
    ZVAFilter<1> dampingFilter;
};

// Schroeder all-pass (z^-D - g) / (1 - g z^-D) with g = feedback and D = delayTime:
// w = x + g x delayed, output = delayed - g x w, w is written.
class DelayingAPF : public Delay
{
public:
    DelayingAPF (float delay, float gain);

    float processSample (float x) override;
};
} // namespace quor
