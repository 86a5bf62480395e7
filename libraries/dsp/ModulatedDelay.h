#pragma once

#include "libraries/dsp/ProcessorArray.h"
#include "libraries/dsp/RingBuffer.h"

#include <cstddef>

namespace quor
{
// Modulated delay for chorus, flanger and vibrato: per channel the delay is
// centreDelay + depth x sin (2 pi (lfo phase + channel x channelPhaseOffset)),
// read with linear interpolation from the first buffer, into which the input plus
// feedback x the delayed signal is written. The second buffer delays the dry signal
// by dryDelay; with dryDelay = centreDelay the wet signal passes through zero delay
// relative to the dry one (through-zero flanging), with 0 the dry signal is direct.
// The first buffer is sized from centreDelay + depth, the second from dryDelay, as
// ceil (rate x seconds) + 1 samples.
class ModulatedDelay
{
public:
    ModulatedDelay (size_t numChannels, float centreDelay, float depth, float dryDelay, float rateHz, float feedback,
                    float dryMix, float wetMix, float channelPhaseOffset = 0.25f);

    void prepare (float newSampleRate);
    void setNumChannels (size_t count); // prepare must run before the next processing call
    size_t getNumChannels() const noexcept { return delayBuffers.size(); }

    void setRate (float hertz);
    void setFeedback (float gain) { feedback = gain; }
    void setMix (float dry, float wet) { dryMix = dry; wetMix = wet; }

    void process (float* const* channelData, size_t count) noexcept;

    float sampleRate = 44100.0f;

private:
    float readModulated (RingBuffer<float>& buffer, float phase) const noexcept;

    ProcessorArray<RingBuffer<float>> delayBuffers;
    ProcessorArray<RingBuffer<float>> dryBuffers;
    float centreDelay, depth, dryDelay, rate, feedback, dryMix, wetMix, channelPhaseOffset;
    float lfoPhase = 0.0f;
};
} // namespace quor
