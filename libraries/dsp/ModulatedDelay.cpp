/*
 * Runs a chorus or flanger delay per channel. A shared LFO phase, offset for each channel, sets a
 * sinusoidal read position in each delay buffer. A second buffer per channel delays the dry path
 * by a fixed amount. prepare sizes both buffer sets from the times and resets the LFO, and it must
 * follow setNumChannels before processing.
 */
#include "libraries/dsp/ModulatedDelay.h"
#include "libraries/dsp/ValueChecks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quor
{
namespace
{
// Negative, NaN or infinite times and rates become 0.
float validTime (float seconds) { return isNonNegativeFinite (seconds) ? seconds : 0.0f; }
} // namespace

ModulatedDelay::ModulatedDelay (size_t numChannels, float centre, float modulationDepth, float dry, float rateHz, float feedbackGain,
                                float dryGain, float wetGain, float phaseOffset)
    : centreDelay (validTime (centre)),
      depth (std::min (validTime (modulationDepth), validTime (centre))),
      dryDelay (validTime (dry)),
      rate (validTime (rateHz)),
      feedback (feedbackGain),
      dryMix (dryGain),
      wetMix (wetGain),
      channelPhaseOffset (phaseOffset)
{
    setNumChannels (numChannels);
}

void ModulatedDelay::setNumChannels (size_t count)
{
    delayBuffers.resize (count);
    dryBuffers.resize (count);
}

void ModulatedDelay::prepare (float newSampleRate)
{
    if (! isPositiveFinite (newSampleRate))
        return;

    sampleRate = newSampleRate;
    // One extra slot beyond the longest delay, centreDelay + depth.
    const auto delaySlots = delaySlotsRoundedUp (sampleRate, centreDelay + depth, 1);
    const auto drySlots = delaySlotsRoundedUp (sampleRate, dryDelay, 1);
    delayBuffers.forEach ([delaySlots] (RingBuffer<float>& b) { b.resize (delaySlots); });
    dryBuffers.forEach ([drySlots] (RingBuffer<float>& b) { b.resize (drySlots); });
    lfoPhase = 0.0f;
}

void ModulatedDelay::setRate (float hertz)
{
    rate = validTime (hertz);
}

float ModulatedDelay::readModulated (RingBuffer<float>& buffer, float phase) const noexcept
{
    // For example, with centre 5 ms, depth 2 ms and phase 0.25, the delay is 7 ms, which is 336
    // samples at 48000 Hz.
    const float seconds = centreDelay + depth * std::sin (2.0f * std::numbers::pi_v<float> * phase);
    // At least one sample back: the read comes before this sample's write.
    const float samples = std::max (seconds * sampleRate, 1.0f);
    return buffer.read (samples);
}

void ModulatedDelay::process (float* const* channelData, size_t count) noexcept
{
    const size_t numChannels = std::min (delayBuffers.size(), dryBuffers.size());
    // The LFO phase advances rate / sampleRate cycles per sample: 0.5 Hz at 48000 Hz gives about
    // 1.04e-5.
    const float increment = rate / sampleRate;
    const float drySamples = std::round (dryDelay * sampleRate);

    for (size_t i = 0; i < count; ++i)
    {
        for (size_t c = 0; c < numChannels; ++c)
        {
            const float x = channelData[c][i];
            float phase = lfoPhase + static_cast<float> (c) * channelPhaseOffset;
            // Wraps the offset phase into 0..1: channel 3 with offset 0.25 and LFO phase 0.5 gives
            // 1.25, wrapped to 0.25.
            phase -= std::floor (phase);

            auto& line = delayBuffers[c];
            const float wet = readModulated (line, phase);
            // Feedback goes into the same buffer the wet signal comes from, so the echoes
            // recirculate.
            line.write (x + feedback * wet);

            auto& dryLine = dryBuffers[c];
            float dry = x;
            // A dry delay that rounds below one sample leaves the dry path direct, and its buffer
            // is not touched.
            if (drySamples >= 1.0f)
            {
                dry = dryLine.read (drySamples);
                dryLine.write (x);
            }
            channelData[c][i] = dryMix * dry + wetMix * wet;
        }

        lfoPhase += increment;
        // The LFO advances once per frame, after every channel, so all channels share one phase
        // per sample.
        lfoPhase -= std::floor (lfoPhase);
    }
}
} // namespace quor
