/*
 * Implements the Moorer comb and the Schroeder all-pass on the shared Delay base. Each reads its
 * line before writing, so an input sample comes back out after about sampleRate x delayTime calls.
 */
#include "libraries/dsp/SchroederElements.h"

namespace quor
{
CombFilterWithLPF::CombFilterWithLPF (float loopDelay, float loopGain, float dampingHz) : Delay (loopDelay, loopDelay, loopGain, 0.0f, 1.0f)
{
    dampingFilter.mode = ZVAFilter<1>::LowPass;
    dampingFilter.setCutoff (dampingHz);
}

void CombFilterWithLPF::prepare (float newSampleRate)
{
    Delay::prepare (newSampleRate);
    dampingFilter.prepare (newSampleRate);
}

float CombFilterWithLPF::processSample (float x)
{
    // A delay shorter than one sample period, or NaN, passes the input through untouched.
    if (! (delayTime >= 1.0f / sampleRate))
        return x;

    // At 44100 Hz, 0.0297 s reads 1309.77 samples back, interpolated between 1309 and 1310.
    const float delayed = buffer.read (sampleRate * delayTime);
    buffer.write (x + feedback * dampingFilter.processSample (delayed));
    return delayed;
}

DelayingAPF::DelayingAPF (float delay, float gain) : Delay (delay, delay, gain, 0.0f, 1.0f) {}

float DelayingAPF::processSample (float x)
{
    if (! (delayTime >= 1.0f / sampleRate))
        return x;

    const float delayed = buffer.read (sampleRate * delayTime);
    const float w = x + feedback * delayed;
    buffer.write (w);
    return delayed - feedback * w;
}
} // namespace quor
