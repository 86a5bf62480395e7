/*
 * A multichannel tap delay. Each channel has its own ring buffer, optional low-pass and high-pass
 * filters in the feedback path, and a delay time that glides geometrically toward a target. Every
 * tap reads the buffer at delay x timeFactor. Taps marked feedsBack are summed, filtered, scaled
 * by feedbackGain, and written back together with the input. With exactly two channels, samples
 * are processed as a pair so ping-pong can swap paths between them. Buffers of channels added by
 * setNumChannels are sized only when prepare next runs.
 */
#include "libraries/dsp/DelayEffect.h"
#include "libraries/dsp/ValueChecks.h"

#include <algorithm>
#include <cmath>

namespace quor
{
DelayEffect::DelayEffect (size_t numChannels, float maxDelay, std::vector<Tap> tapList, float dry, float wet, float feedback,
                          bool enableFilters, bool usePingPong, float smoothingTime)
    : pingPong (usePingPong),
      delaySmoothingTime (isNonNegativeFinite (smoothingTime) ? smoothingTime : 0.0f),
      taps (std::move (tapList)),
      maxDelayTime (isNonNegativeFinite (maxDelay) ? maxDelay : 0.0f),
      dryMix (dry),
      wetMix (wet),
      feedbackGain (feedback),
      filtersEnabled (enableFilters)
{
    setNumChannels (numChannels);
}

size_t DelayEffect::getNumChannels() const
{
    return channels.size();
}

void DelayEffect::setNumChannels (size_t count)
{
    // An unchanged count keeps the existing filters and ramps.
    if (count == channels.size())
        return;

    channels.resize (count);
    initializeFilters();
}

int DelayEffect::stepsFor (float seconds) const
{
    // Floors rate x seconds and clamps it so the int cast cannot overflow: 0.05 s at 48000 Hz
    // gives 2400 steps.
    const double steps = std::floor (static_cast<double> (sampleRate) * static_cast<double> (seconds));
    return static_cast<int> (std::clamp (steps, 0.0, 1.0e9));
}

// Stops every glide by snapping currentDelay to targetDelay, and recomputes the step count for the
// current rate.
void DelayEffect::endRamps()
{
    const int steps = stepsFor (delaySmoothingTime);
    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& ch = channels[c];
        ch.stepsLeft = 0;
        ch.smoothingSteps = steps;
        ch.currentDelay = ch.targetDelay;
    }
}

void DelayEffect::prepare (float newSampleRate)
{
    if (! isPositiveFinite (newSampleRate))
        return;

    sampleRate = newSampleRate;
    // All channels share one memory size derived from maxDelayTime.
    const auto slots = delaySlotsFor (sampleRate, maxDelayTime);
    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& ch = channels[c];
        ch.buffer.resize (slots);
        for (auto& filter : ch.filters)
            filter.prepare (sampleRate);
    }
    endRamps();
}

void DelayEffect::initializeFilters()
{
    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& ch = channels[c];
        ch.filters.clear();
        if (filtersEnabled)
        {
            // Filter 0 is the low-pass and filter 1 the high-pass; the cutoff setters rely on
            // these positions.
            ch.filters.resize (2);
            ch.filters[0].mode = ZVAFilter<1>::LowPass;
            ch.filters[1].mode = ZVAFilter<1>::HighPass;
            ch.filters[1].setCutoff (20.0f);
        }
        for (auto& filter : ch.filters)
            filter.prepare (sampleRate);
    }
    endRamps();
}

void DelayEffect::setDelaySmoothingTime (float seconds)
{
    if (! isNonNegativeFinite (seconds))
        return;

    delaySmoothingTime = seconds;
    endRamps();
}

void DelayEffect::setLowpassCutoff (float hertz)
{
    for (size_t c = 0; c < channels.size(); ++c)
        if (! channels[c].filters.empty())
            channels[c].filters[0].setCutoff (hertz);
}

void DelayEffect::setHighpassCutoff (float hertz)
{
    for (size_t c = 0; c < channels.size(); ++c)
        if (channels[c].filters.size() >= 2)
            channels[c].filters[1].setCutoff (hertz);
}

void DelayEffect::setDelayTime (float seconds)
{
    if (std::isnan (seconds))
        return;

    // Infinity is clamped as well, so the target always lies within the buffer's maximum.
    const float target = std::clamp (seconds, 0.0f, maxDelayTime);
    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& ch = channels[c];
        ch.targetDelay = target;
        // A geometric ramp cannot start or end at zero, so zero delays, or disabled smoothing,
        // jump immediately.
        if (ch.smoothingSteps <= 0 || ! (ch.currentDelay > 0.0f) || ! (target > 0.0f))
        {
            ch.stepsLeft = 0;
            ch.currentDelay = target;
            continue;
        }
        ch.stepsLeft = ch.smoothingSteps;
        // After smoothingSteps multiplications the delay reaches the target. For example, from 0.1
        // to 0.4 in 2 steps gives a factor of 2, passing through 0.2.
        ch.stepFactor = static_cast<float> (std::pow (static_cast<double> (target) / static_cast<double> (ch.currentDelay),
                                                      1.0 / static_cast<double> (ch.smoothingSteps)));
    }
}

void DelayEffect::setTap (size_t index, const Tap& tap)
{
    if (index < taps.size())
        taps[index] = tap;
}

void DelayEffect::removeTap (size_t index)
{
    if (index < taps.size())
        taps.erase (taps.begin() + static_cast<std::ptrdiff_t> (index));
}

void DelayEffect::evaluateTaps (Channel& ch, float& feedback, float& wet)
{
    float feedbackSum = 0.0f, wetSum = 0.0f;
    for (const auto& tap : taps)
    {
        float delay = ch.targetDelay;
        if (ch.stepsLeft > 0)
        {
            --ch.stepsLeft;
            // The final step sets targetDelay exactly, so rounding in stepFactor leaves no
            // residue.
            delay = ch.stepsLeft > 0 ? ch.stepFactor * ch.currentDelay : ch.targetDelay;
            ch.currentDelay = delay;
        }

        // Under one sample the read would interpolate towards the oldest slot of the
        // memory; such taps read the newest sample instead.
        const float s = ch.buffer.read (std::max (delay * tap.timeFactor * sampleRate, 1.0f));
        // The wet sum takes every tap, whether or not the tap feeds back.
        wetSum += s * tap.gain;
        if (tap.feedsBack)
            feedbackSum += s * tap.gain;
    }

    // Only the feedback sum is filtered, low-pass first and then high-pass; the wet output stays
    // unfiltered.
    for (auto& filter : ch.filters)
        feedbackSum = filter.processSample (feedbackSum);

    feedback = feedbackSum * feedbackGain;
    wet = wetSum;
}

float DelayEffect::processChannelSample (size_t channel, float x, float wetGain)
{
    auto& ch = channels[channel];
    float feedback = 0.0f, wet = 0.0f;
    evaluateTaps (ch, feedback, wet);
    // Taps are read before the new sample is written.
    ch.buffer.write (feedback + x);
    return wet * wetGain * wetMix + x * dryMix;
}

void DelayEffect::processStereoPair (float& left, float& right, float wetGain)
{
    auto& ch0 = channels[0];
    auto& ch1 = channels[1];
    float f0 = 0.0f, w0 = 0.0f, f1 = 0.0f, w1 = 0.0f;
    evaluateTaps (ch0, f0, w0);
    evaluateTaps (ch1, f1, w1);
    w0 *= wetGain;
    w1 *= wetGain;

    if (pingPong)
    {
        // In ping-pong mode, each channel's buffer receives the other channel's feedback, and each
        // output takes the other channel's wet sum.
        ch0.buffer.write (f1 + left);
        ch1.buffer.write (f0 + right);
        left = dryMix * left + wetMix * w1;
        right = dryMix * right + wetMix * w0;
    }
    else
    {
        ch0.buffer.write (f0 + left);
        ch1.buffer.write (f1 + right);
        left = dryMix * left + wetMix * w0;
        right = dryMix * right + wetMix * w1;
    }
}

float DelayEffect::processSample (size_t channel, float x)
{
    // An out-of-range channel passes its input through unchanged.
    if (channel >= channels.size())
        return x;
    return processChannelSample (channel, x, 1.0f);
}

void DelayEffect::processStereo (float& left, float& right)
{
    // With fewer than two channels, the samples are left untouched.
    if (channels.size() < 2)
        return;
    processStereoPair (left, right, 1.0f);
}

void DelayEffect::processChannel (size_t channel, float* data, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        data[i] = processSample (channel, data[i]);
}

void DelayEffect::process (float* const* channelData, size_t count)
{
    const size_t numChannels = getNumChannels();
    // Only exactly two channels take the paired path; for other counts each channel runs alone,
    // and pingPong has no effect.
    if (numChannels == 2)
    {
        for (size_t i = 0; i < count; ++i)
            processStereo (channelData[0][i], channelData[1][i]);
        return;
    }

    for (size_t c = 0; c < numChannels; ++c)
        processChannel (c, channelData[c], count);
}
} // namespace quor
