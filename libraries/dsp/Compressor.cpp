/*
 * Implements Compressor. The constructor replaces invalid settings with defaults, builds one
 * look-ahead Delay per channel, and derives the channel counts and smoothing factors. prepare sets
 * the real sample rate; until then, coefficients and delay memory use the default 44100. For each
 * frame, the key level is converted to dB, passed through computeGain, and the reduction is
 * smoothed and turned into a linear gain. That gain scales the delayed output channels. process
 * moves samples through frameScratch one frame at a time.
 */
#include "libraries/dsp/Compressor.h"
#include "libraries/dsp/EnvelopeFollower.h"
#include "libraries/dsp/ValueChecks.h"

#include <algorithm>
#include <cmath>

namespace quor
{
namespace
{
float smoothingFactor (float seconds, float rate)
{
    // A time of zero gives factor 0, so the smoothed reduction jumps straight to its target.
    return seconds > 0.0f ? std::exp (timeConstantCoefficient (seconds, rate)) : 0.0f;
}
} // namespace

Compressor::Compressor (std::initializer_list<ChannelProperties> channels, bool isEnabled, bool useAutoMakeUp, bool useLookAhead,
                        bool averageKeys, float thresholdDb, float newRatio, float kneeDb, float attack, float release,
                        float lookAheadTime, float maxLookAheadTime)
    : lookAhead (isNonNegativeFinite (lookAheadTime) ? lookAheadTime : 0.0f),
      maxLookAhead (isNonNegativeFinite (maxLookAheadTime) ? maxLookAheadTime : 0.0f),
      channelProperties (channels),
      activeChannels (channels.size(), true),
      enabled (isEnabled),
      autoMakeUp (useAutoMakeUp),
      lookAheadEnabled (useLookAhead),
      averageKeyChannels (averageKeys),
      threshold (std::isfinite (thresholdDb) ? thresholdDb : 0.0f),
      ratio (newRatio >= 1.0f && ! std::isnan (newRatio) ? newRatio : 1.0f),
      kneeWidth (isNonNegativeFinite (kneeDb) ? kneeDb : 0.0f),
      attackTime (isNonNegativeFinite (attack) ? attack : 0.0f),
      releaseTime (isNonNegativeFinite (release) ? release : 0.0f),
      frameScratch (channels.size(), 0.0f)
{
    // The clamp runs before the factory below captures the times.
    lookAhead = std::min (lookAhead, maxLookAhead);
    const float maxTime = maxLookAhead, time = lookAhead;
    // The captured feedback 0, direct 0, and delayed 1 make each Delay a pure delay.
    lookAheadDelays.factory = [maxTime, time] { return new Delay (maxTime, time, 0.0f, 0.0f, 1.0f); };
    lookAheadDelays.resize (channelProperties.size());
    // Applies the current maximum, sample rate, and look-ahead to every delay.
    updateLookAheadBuffers();
    updateChannelCounts();
    updateCoefficients();
}

void Compressor::prepare (float newSampleRate)
{
    if (! isPositiveFinite (newSampleRate))
        return;

    sampleRate = newSampleRate;
    // Resets smoothedReduction to 0 dB, so no reduction carries over across a rate change.
    lookAheadDelays.forEach ([newSampleRate] (Delay& d) { d.prepare (newSampleRate); });
    smoothedReduction = 0.0f;
    updateCoefficients();
}

void Compressor::setLookAhead (float seconds)
{
    if (! isNonNegativeFinite (seconds))
        return;

    lookAhead = std::min (seconds, maxLookAhead);
    const float time = lookAhead;
    lookAheadDelays.forEach ([time] (Delay& d) { d.setDelayTime (time); });
}

void Compressor::setMaxLookAhead (float seconds)
{
    if (! isNonNegativeFinite (seconds))
        return;

    maxLookAhead = seconds;
    lookAheadDelays.forEach ([seconds] (Delay& d) { d.setMaxDelayTime (seconds); });
    // Shrinking the maximum below the current look-ahead pulls the look-ahead down to it.
    if (lookAhead > maxLookAhead)
        setLookAhead (maxLookAhead);
}

void Compressor::updateLookAheadBuffers()
{
    lookAheadDelays.forEach ([this] (Delay& d)
    {
        d.setMaxDelayTime (maxLookAhead);
        d.prepare (sampleRate);
        d.setDelayTime (lookAhead);
    });
}

void Compressor::setAttackTime (float seconds)
{
    // The tolerance skips recomputing coefficients when the time is effectively unchanged.
    if (isNonNegativeFinite (seconds) && std::abs (seconds - attackTime) > 1.0e-8f)
    {
        attackTime = seconds;
        updateCoefficients();
    }
}

void Compressor::setReleaseTime (float seconds)
{
    if (isNonNegativeFinite (seconds) && std::abs (seconds - releaseTime) > 1.0e-8f)
    {
        releaseTime = seconds;
        updateCoefficients();
    }
}

void Compressor::setThreshold (float decibels)
{
    if (std::isfinite (decibels))
        threshold = decibels;
}

void Compressor::setRatio (float newRatio)
{
    // NaN fails the comparison and is ignored; infinity is accepted, and then the overshoot
    // divided by ratio is 0.
    if (newRatio >= 1.0f)
        ratio = newRatio;
}

void Compressor::setKneeWidth (float decibels)
{
    if (isNonNegativeFinite (decibels))
        kneeWidth = decibels;
}

void Compressor::setChannelActive (size_t channel, bool isActive)
{
    if (channel < activeChannels.size())
    {
        activeChannels[channel] = isActive;
        updateChannelCounts();
    }
}

void Compressor::updateChannelCounts()
{
    // firstFlagCount counts the active key channels; secondFlagCount counts the active output
    // channels.
    firstFlagCount = secondFlagCount = 0;
    const size_t n = std::min (channelProperties.size(), activeChannels.size());
    for (size_t i = 0; i < n; ++i)
    {
        if (! activeChannels[i])
            continue;
        firstFlagCount += isKeyChannel (channelProperties[i]) ? 1u : 0u;
        secondFlagCount += isOutputChannel (channelProperties[i]) ? 1u : 0u;
    }
}

void Compressor::updateCoefficients() noexcept
{
    attackFactor = smoothingFactor (attackTime, sampleRate);
    releaseFactor = smoothingFactor (releaseTime, sampleRate);
}

// Take threshold -20, ratio 4, knee 6. An input of -30 is below the knee and returns -30. An input
// of -20 is inside the knee: k = 3, giving -20 - 0.75 x 9/12 = -20.5625. An input of -10 is above
// it, giving -20 + 10/4 = -17.5.
float Compressor::computeGain (float x) const noexcept
{
    const float overshoot = x - threshold;
    if (2.0f * overshoot < -kneeWidth)
        return x;
    // The kneeWidth > 0 test avoids dividing by zero; with no knee, an overshoot of exactly 0
    // reaches the last line and returns threshold.
    if (2.0f * std::abs (overshoot) <= kneeWidth && kneeWidth > 0.0f)
    {
        const float k = overshoot + 0.5f * kneeWidth;
        return x + (1.0f / ratio - 1.0f) * k * k / (2.0f * kneeWidth);
    }
    return threshold + overshoot / ratio;
}

float Compressor::makeUpDecibels() const noexcept
{
    // With threshold -20, ratio 4 and no knee, computeGain(0) is -15, so make-up is +15 dB.
    return autoMakeUp ? -computeGain (0.0f) : 0.0f;
}

void Compressor::processFrame (float* frame) noexcept
{
    const size_t n = channelProperties.size();
    float gain = 1.0f;

    // Without active output channels, or when disabled, gain stays 1, but the look-ahead delay
    // below still runs.
    if (enabled && secondFlagCount > 0)
    {
        float peak = 0.0f, power = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            if (activeChannels[i] && isKeyChannel (channelProperties[i]))
            {
                peak = std::max (peak, std::abs (frame[i]));
                power += frame[i] * frame[i];
            }
        }

        float level = 0.0f;
        if (firstFlagCount > 0)
            level = averageKeyChannels ? std::sqrt (power / static_cast<float> (firstFlagCount)) : peak;

        constexpr float floorDecibels = -120.0f;
        // The floor avoids log10(0) for silent input.
        const float levelDb = level > 0.0f ? std::max (20.0f * std::log10 (level), floorDecibels) : floorDecibels;
        const float reduction = computeGain (levelDb) - levelDb;
        // A reduction deeper than the smoothed one uses the attack factor; otherwise the release
        // factor applies.
        const float factor = reduction < smoothedReduction ? attackFactor : releaseFactor;
        // One-pole step toward the target: a factor of 0 lands on the target, and factors near 1
        // move slowly.
        smoothedReduction = reduction + factor * (smoothedReduction - reduction);
        // Converts dB to linear: -6 dB with no make-up gives about 0.501.
        gain = std::pow (10.0f, (smoothedReduction + makeUpDecibels()) / 20.0f);
    }

    for (size_t i = 0; i < n; ++i)
    {
        // Inactive channels are neither delayed nor scaled, and their delay lines do not advance.
        if (! activeChannels[i])
            continue;
        float y = lookAheadEnabled ? lookAheadDelays[i].processSample (frame[i]) : frame[i];
        if (isOutputChannel (channelProperties[i]))
            y *= gain;
        frame[i] = y;
    }
}

void Compressor::process (float* const* channelData, size_t count) noexcept
{
    const size_t n = channelProperties.size();
    // frameScratch was sized to the channel count at construction.
    float* frame = frameScratch.data();
    for (size_t s = 0; s < count; ++s)
    {
        for (size_t c = 0; c < n; ++c)
            frame[c] = channelData[c][s];
        processFrame (frame);
        for (size_t c = 0; c < n; ++c)
            channelData[c][s] = frame[c];
    }
}
} // namespace quor
