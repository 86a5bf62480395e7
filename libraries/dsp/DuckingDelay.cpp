/*
 * Adds input-driven ducking to DelayEffect. In process, each sample first measures the undelayed
 * input with RMS and peak followers and turns the loudest level into a target gain with a hold.
 * The gain in use is smoothed toward that target, each channel is delayed by the look-ahead, and
 * the base delay then runs with that gain on its wet signal. The look-ahead buffers and the
 * followers are sized apart from the base channels, so each path checks their sizes first. The
 * look-ahead only has buffer memory once prepare has run.
 */
#include "libraries/dsp/DuckingDelay.h"
#include "libraries/dsp/ValueChecks.h"

#include <algorithm>
#include <cmath>

namespace quor
{
// A negative or non-finite look-ahead becomes 0, and a non-finite depth becomes 0 (no ducking);
// the threshold is taken as given.
DuckingDelay::DuckingDelay (size_t numChannels, float maxDelay, std::vector<Tap> tapList, float dry, float wet, float feedback,
                            bool enableFilters, bool usePingPong, float smoothingTime, float lookaheadTime, float thresholdLevel,
                            float duckDepth)
    : DelayEffect (numChannels, maxDelay, std::move (tapList), dry, wet, feedback, enableFilters, usePingPong, smoothingTime),
      lookahead (isNonNegativeFinite (lookaheadTime) ? lookaheadTime : 0.0f),
      threshold (thresholdLevel),
      depth (std::isfinite (duckDepth) ? std::clamp (duckDepth, 0.0f, 1.0f) : 0.0f)
{
    // These buffers stay without length until prepare, so delayByLookahead passes samples straight
    // through until then.
    lookaheadBuffers.resize (numChannels);
    envelopeFollowers.resize (numChannels);
    peakFollowers.resize (numChannels);
    followerInput.assign (numChannels, 0.0f);
}

void DuckingDelay::prepare (float newSampleRate)
{
    // An invalid rate leaves the followers, gain and buffers exactly as they were.
    if (! isPositiveFinite (newSampleRate))
        return;

    DelayEffect::prepare (newSampleRate);
    envelopeFollowers.forEach ([newSampleRate] (auto& f) { f.prepare (newSampleRate); });
    peakFollowers.forEach ([newSampleRate] (auto& f) { f.prepare (newSampleRate); });
    // Drops any ramp in progress, so processing restarts from a settled gain.
    duckGain = targetDuckGain;
    holdCounter = 0;
    // 100 ms of samples: at 48000 Hz, floor (4800.0) gives 4800.
    holdLength = static_cast<int> (std::floor (sampleRate * 0.1f));
    allocateLookahead();
}

// One look-ahead buffer per channel, also for channels added through the base class.
void DuckingDelay::allocateLookahead()
{
    lookaheadSamples = delaySlotsRoundedUp (sampleRate, lookahead, 0);
    const size_t samples = lookaheadSamples;
    // Sized from getNumChannels, so channels added through the base class also get a buffer here.
    lookaheadBuffers.resize (getNumChannels());
    lookaheadBuffers.forEach ([samples] (RingBuffer<float>& b) { b.resize (samples); });
}

void DuckingDelay::setNumChannels (size_t count)
{
    // One follower per channel, so follower c watches only channel c.
    setNumChannels (count, count);
}

void DuckingDelay::setNumChannels (size_t count, size_t followerCount)
{
    DelayEffect::setNumChannels (count);
    envelopeFollowers.resize (followerCount);
    peakFollowers.resize (followerCount);
    followerInput.assign (followerCount, 0.0f);
    // Re-preparing sizes the new buffers and gives the new followers the rate; it also clears
    // their envelopes and the hold.
    prepare (sampleRate);
}

void DuckingDelay::setEnvelopeAttackTime (float seconds)
{
    envelopeFollowers.forEach ([seconds] (auto& f) { f.setAttackTime (seconds); });
}

void DuckingDelay::setEnvelopeReleaseTime (float seconds)
{
    envelopeFollowers.forEach ([seconds] (auto& f) { f.setReleaseTime (seconds); });
}

void DuckingDelay::setPeakReleaseTime (float seconds)
{
    peakFollowers.forEach ([seconds] (auto& f) { f.setReleaseTime (seconds); });
}

void DuckingDelay::setLookahead (float seconds)
{
    if (! isNonNegativeFinite (seconds) || seconds == lookahead)
        return;
    lookahead = seconds;

    // Every buffer has the same length from allocateLookahead, so channel 0 stands for all; with
    // no buffers the capacity is 0, and the look-ahead stays off until prepare.
    const size_t capacity = lookaheadBuffers.size() > 0 ? lookaheadBuffers[0].getSize() : 0;
    lookaheadSamples = std::min (delaySlotsRoundedUp (sampleRate, lookahead, 0), capacity);
}

void DuckingDelay::setDepth (float amount)
{
    // Unlike the constructor, infinity is clamped here, so +inf gives full ducking.
    if (! std::isnan (amount))
        depth = std::clamp (amount, 0.0f, 1.0f);
}

float DuckingDelay::delayByLookahead (size_t channel, float x) noexcept
{
    // A channel raised through the base class has no buffer until the next prepare.
    if (lookaheadSamples == 0 || channel >= lookaheadBuffers.size())
        return x;

    auto& buffer = lookaheadBuffers[channel];
    // The read comes before this sample's write, so the value returned was written
    // lookaheadSamples calls earlier.
    const float delayed = buffer.read (static_cast<float> (lookaheadSamples));
    buffer.write (x);
    return delayed;
}

void DuckingDelay::updateDuckGain (float level) noexcept
{
    // Each loud sample reloads the hold, so the target returns to 1 only after holdLength quiet
    // samples in a row.
    if (level >= threshold)
    {
        holdCounter = holdLength;
        targetDuckGain = 1.0f - depth;
    }
    else if (holdCounter > 0)
    {
        --holdCounter;
    }
    else
    {
        targetDuckGain = 1.0f;
    }

    // With no followers there are no timing factors, so only the target moves.
    if (envelopeFollowers.size() == 0)
        return;

    const auto& timing = envelopeFollowers[0];
    const float factor = targetDuckGain < duckGain ? timing.getAttackFactor() : timing.getReleaseFactor();
    // One-pole step toward the target: with factor 0.9, gain 1 and target 0.2, the gain becomes
    // 0.2 + 0.9 x 0.8 = 0.92; a factor of 0 jumps at once.
    duckGain = targetDuckGain + factor * (duckGain - targetDuckGain);
}

void DuckingDelay::process (float* const* channelData, size_t count)
{
    const size_t numChannels = getNumChannels();
    // The smallest of the three sizes keeps every index below valid, even if they differ.
    const size_t numFollowers = std::min ({ envelopeFollowers.size(), peakFollowers.size(), followerInput.size() });

    for (size_t i = 0; i < count; ++i)
    {
        float level = 0.0f;
        if (numFollowers > 0)
        {
            std::fill (followerInput.begin(), followerInput.begin() + static_cast<std::ptrdiff_t> (numFollowers), 0.0f);
            for (size_t c = 0; c < numChannels; ++c)
            {
                // Follower c mod numFollowers takes the peak of its channels: with 4 channels and
                // 2 followers, follower 0 watches channels 0 and 2.
                float& in = followerInput[c % numFollowers];
                in = std::max (in, std::abs (channelData[c][i]));
            }
            for (size_t f = 0; f < numFollowers; ++f)
            {
                const float rms = envelopeFollowers[f].processSample (followerInput[f]);
                const float peak = peakFollowers[f].processSample (followerInput[f]);
                level = std::max ({ level, rms, peak });
            }
        }
        // The level comes from the input before the look-ahead, so the gain moves lookaheadSamples
        // ahead of the audio it ducks.
        updateDuckGain (level);

        for (size_t c = 0; c < numChannels; ++c)
            channelData[c][i] = delayByLookahead (c, channelData[c][i]);

        // Exactly two channels go through the stereo pair, where ping-pong can cross them; any
        // other count runs each channel alone.
        if (numChannels == 2)
            processStereoPair (channelData[0][i], channelData[1][i], duckGain);
        else
            for (size_t c = 0; c < numChannels; ++c)
                channelData[c][i] = processChannelSample (c, channelData[c][i], duckGain);
    }
}
} // namespace quor
