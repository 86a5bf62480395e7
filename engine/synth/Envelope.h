#pragma once

#include "libraries/dsp/Generator.h"

namespace quor
{
// Linear attack-decay-sustain-release envelope, advanced one sample per tick.
// All arithmetic is single precision.
class Envelope : public Generator
{
public:
    enum State
    {
        idle = 0,
        attackState,
        decayState,
        sustainState,
        releaseState
    };

    float getValue() override { return value; }
    int getType() override { return 0; }

    void setParameters (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds) noexcept;
    void setSampleRate (float newSampleRate) noexcept { sampleRate = newSampleRate; }

    // Attack from the current value, so a retrigger climbs from where it is.
    void noteOn() noexcept { state = attackState; }
    void noteOff() noexcept;
    void reset() noexcept;

    // Advances one sample: render of one value, which it drops.
    void tick() noexcept;

    // Writes the values of numSamples successive samples (each the value
    // before its step) and leaves the envelope numSamples steps on.
    // Returns false when every value written is 0.
    bool render (float* destination, int numSamples) noexcept;

    bool isActive() const noexcept { return state != idle; }
    int getState() const noexcept { return state; }

private:
    float attack = 0.1f;
    float decay = 1.0f;
    float sustain = 1.0f;
    float release = 0.1f;
    float sampleRate = 44100.0f;
    int state = idle;
    float value = 0.0f;
    float releaseStart = 0.0f;
};
} // namespace quor
