/*
 * Implements Delay's feedback line over a RingBuffer whose size follows sampleRate and
 * maxDelayTime: prepare and setMaxDelayTime resize the memory, while the other setters only store
 * values.
 */
#include "libraries/dsp/Delay.h"
#include "libraries/dsp/ValueChecks.h"

#include <cmath>

namespace quor
{
Delay::Delay (float maxDelay, float delay, float feedbackGain, float direct, float delayed)
    : directGain (direct), delayedGain (delayed), feedback (feedbackGain), delayTime (delay), maxDelayTime (maxDelay)
{
}

void Delay::prepare (float newSampleRate)
{
    if (! isPositiveFinite (newSampleRate))
        return;

    sampleRate = newSampleRate;
    buffer.resize (delaySlotsFor (sampleRate, maxDelayTime));
}

float Delay::getDelayedSample()
{
    // Delay times convert to a read position in samples, for example 0.01 s at 48000 Hz gives 480.
    return buffer.read (sampleRate * delayTime);
}

float Delay::getSampleAt (float seconds)
{
    return buffer.read (seconds * sampleRate);
}

void Delay::setDirectGain (float gain) { directGain = gain; }
void Delay::setDelayedGain (float gain) { delayedGain = gain; }
void Delay::setFeedback (float gain) { feedback = gain; }
void Delay::setDelayTime (float seconds) { delayTime = seconds; }

void Delay::setMaxDelayTime (float seconds)
{
    if (! isNonNegativeFinite (seconds))
        return;

    maxDelayTime = seconds;
    // Re-prepares at the current rate so the memory follows the new maximum.
    prepare (sampleRate);
}

float Delay::processSample (float x)
{
    // Below one sample, or for NaN, the buffer is bypassed and nothing is written, so its contents
    // stay as they were. At 44100 Hz this applies under about 22.7 microseconds.
    if (! (delayTime >= 1.0f / sampleRate))
        return (delayedGain + directGain) * x;

    // The delayed sample is read before the new input and feedback mix is written.
    const float d = buffer.read (sampleRate * delayTime);
    buffer.write (d * feedback + x);
    return d * delayedGain + x * directGain;
}
} // namespace quor
