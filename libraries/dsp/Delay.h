#pragma once

#include "libraries/dsp/MonoProcessor.h"
#include "libraries/dsp/RingBuffer.h"

namespace quor
{
// Single-channel feedback delay line: output = delayed x delayedGain + input x directGain,
// with delayed x feedback + input written back. Memory is sized by maxDelayTime in prepare.
class Delay : public MonoProcessor
{
public:
    Delay (float maxDelayTime, float delayTime, float feedback, float directGain, float delayedGain);

    float processSample (float x) override;

    virtual void prepare (float newSampleRate);
    virtual float getDelayedSample();
    virtual float getSampleAt (float seconds);
    virtual void setDirectGain (float gain);
    virtual void setDelayedGain (float gain);
    virtual void setFeedback (float gain);
    virtual void setDelayTime (float seconds);
    virtual void setMaxDelayTime (float seconds);

    float directGain;
    float delayedGain;
    float feedback;
    float delayTime;
    float maxDelayTime;
    float sampleRate = 44100.0f;
    RingBuffer<float> buffer;
};
} // namespace quor
