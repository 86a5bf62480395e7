/*
 * Tests the library's delay lines and effects sample by sample. For DelayEffect this covers taps,
 * feedback, ping-pong, delay-time ramps and the loop filters. It also covers the guard that caps
 * line sizes, DuckingDelay's ducking, hold and look-ahead, and ModulatedDelay's sine-swept read.
 * Most tests run at 1024 Hz so that half a second is exactly 512 samples, feed an impulse, and
 * compare every output sample with a value worked out by hand or by a small reference model.
 * Internal members such as a channel's buffer, stepsLeft, smoothingSteps and filters are read
 * directly to check state after each call.
 */
#include "libraries/dsp/Delay.h"
#include "libraries/dsp/DelayEffect.h"
#include "libraries/dsp/DuckingDelay.h"
#include "libraries/dsp/ModulatedDelay.h"
#include "libraries/dsp/SchroederReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace
{
using Tap = quor::DelayEffect::Tap;

constexpr float rate = 1024.0f; // 0.5 s is exactly 512 samples
constexpr int halfSecond = 512;

// Before prepare, a channel holds a half-second delay with no ramp running, an empty line and no
// filters.
TEST (DelayEffect, ChannelDefaults)
{
    const quor::DelayEffect::Channel c;
    EXPECT_EQ (c.currentDelay, 0.5f);
    EXPECT_EQ (c.targetDelay, 0.5f);
    EXPECT_EQ (c.stepsLeft, 0);
    EXPECT_EQ (c.stepFactor, 0.0f);
    EXPECT_EQ (c.smoothingSteps, 0);
    EXPECT_EQ (c.buffer.getSize(), 0u);
    EXPECT_TRUE (c.filters.empty());
}

// A maximum delay time too long for any memory gets the largest line
// instead of an overflowing size; the line still works.
TEST (DelayEffect, AbsurdMaximumDelayTimeGetsTheLargestLine)
{
    // The second value times 48000 goes beyond float's range, so both a huge finite slot count and
    // an overflowing one must end at maxDelaySlots.
    for (const float maxDelay : { 1.0e35f, 3.0e38f })
    {
        quor::DelayEffect fx (1, maxDelay, {}, 1.0f, 1.0f, 0.0f, false);
        fx.prepare (48000.0f);
        EXPECT_EQ (fx.getChannel (0).buffer.getSize(), quor::maxDelaySlots) << maxDelay;
        fx.processSample (0, 0.5f);
        // read (1.0f) returns the sample written last, so the capped line still stores and returns
        // input.
        EXPECT_EQ (fx.getChannel (0).buffer.read (1.0f), 0.5f);

        quor::Delay d (maxDelay, 1.0f, 0.0f, 1.0f, 0.0f);
        d.prepare (48000.0f);
        EXPECT_EQ (d.buffer.getSize(), quor::maxDelaySlots) << maxDelay;
    }
}

// The other lines of the library size themselves through the same guard.
TEST (DelayLines, AbsurdTimesGetTheLargestLineEverywhere)
{
    for (const float seconds : { 1.0e35f, 3.0e38f })
    {
        quor::SchroederReverb reverb (1);
        reverb.getEngine (0).maxPreDelay = seconds;
        reverb.getEngine (0).maxEarlyTime = seconds;
        reverb.prepare (48000.0f);
        EXPECT_EQ (reverb.getEngine (0).preDelayMemory.getSize(), quor::maxDelaySlots) << seconds;
        EXPECT_EQ (reverb.getEngine (0).earlyMemory.getSize(), quor::maxDelaySlots) << seconds;

        quor::ModulatedDelay modulated (1, seconds, 0.0f, seconds, 1.0f, 0.0f, 1.0f, 1.0f);
        quor::DuckingDelay ducking (1, 1.0f, { Tap {} }, 1.0f, 0.0f, 0.0f, false, false, 0.0f, seconds);
        ASSERT_NO_THROW (modulated.prepare (48000.0f)) << seconds;
        ASSERT_NO_THROW (ducking.prepare (48000.0f)) << seconds;

        std::vector<float> data (64, 0.25f);
        float* channels[] { data.data() };
        modulated.process (channels, data.size());
        ducking.process (channels, data.size());
        for (const float y : data)
            EXPECT_TRUE (std::isfinite (y)) << seconds;
    }

    // A NaN time, given 1 as the second argument, yields 1 slot, and a negative time yields none.
    // In the rounding cases the results are 48000 × 0.25 = 12000 plus the last argument, 12001,
    // and 1000 × 0.0051 = 5.1 rounded up to 6.
    EXPECT_EQ (quor::guardedDelaySlots (std::nanf (""), 1), 1u);
    EXPECT_EQ (quor::guardedDelaySlots (-5.0f), 0u);
    EXPECT_EQ (quor::delaySlotsRoundedUp (48000.0f, 0.25f, 1), 12001u);
    EXPECT_EQ (quor::delaySlotsRoundedUp (1000.0f, 0.0051f, 0), 6u);
}

// With no taps the output is only dry gain times input, 0.7·x, yet every input is still written
// into the line.
TEST (DelayEffect, WithoutTapsOutputIsDryAndInputIsWritten)
{
    quor::DelayEffect fx (1, 1.0f, {}, 0.7f, 1.0f, 0.5f, false);
    fx.prepare (rate);
    for (const float x : { 1.0f, -0.5f, 0.25f })
    {
        EXPECT_FLOAT_EQ (fx.processSample (0, x), 0.7f * x);
        EXPECT_EQ (fx.getChannel (0).buffer.read (1.0f), x);
    }
}

// With one tap at the full time and gain 1, dry 0, wet 1 and feedback 0.5, an impulse echoes at n
// = 512 with 1, at 1024 with 0.5 and at 1536 with 0.25: 0.5^(n/512 - 1). Every other sample must
// be exactly zero.
TEST (DelayEffect, SingleTapEchoesEveryHalfSecondHalving)
{
    quor::DelayEffect fx (1, 1.0f, { Tap { 1.0f, 1.0f, true } }, 0.0f, 1.0f, 0.5f, false);
    fx.prepare (rate);
    ASSERT_EQ (fx.getChannel (0).buffer.getSize(), 2048u); // round (1024 + 1) slots
    for (int n = 0; n <= 4 * halfSecond; ++n)
    {
        const float y = fx.processSample (0, n == 0 ? 1.0f : 0.0f);
        const float expected = n > 0 && n % halfSecond == 0 ? std::pow (0.5f, static_cast<float> (n / halfSecond - 1)) : 0.0f;
        ASSERT_FLOAT_EQ (y, expected) << n;
    }
}

// Reference for integer delays: the taps read history[d], the filtered-free
// feedback of the feeding taps is written back.
std::vector<float> referenceTaps (const std::vector<Tap>& taps, int delaySamples, float feedbackGain, float dry, float wet, int length)
{
    // 4096 entries exceed the longest delay used here, 512 samples.
    std::deque<float> history (4096, 0.0f); // history[0] = newest written
    std::vector<float> out;
    for (int n = 0; n < length; ++n)
    {
        const float x = n == 0 ? 1.0f : 0.0f;
        float wetSum = 0, feedbackSum = 0;
        for (const auto& tap : taps)
        {
            const auto d = static_cast<size_t> (std::lround (tap.timeFactor * static_cast<float> (delaySamples)));
            const float s = history[d - 1];
            wetSum += s * tap.gain;
            if (tap.feedsBack)
                feedbackSum += s * tap.gain;
        }
        // The write comes after all the taps have read, matching the order the effect is checked
        // against.
        history.push_front (feedbackSum * feedbackGain + x);
        history.pop_back();
        out.push_back (wetSum * wet + x * dry);
    }
    return out;
}

// Three taps at full, half and quarter time, two of which feed back, one with a negative gain. The
// run lasts six half-seconds, so several generations of fed-back echoes overlap and their sums are
// compared within 1e-6.
TEST (DelayEffect, TapsSumInOrderAndOnlyFeedingTapsFeedBack)
{
    const std::vector<Tap> taps { { 1.0f, 0.5f, true }, { 0.5f, 1.0f, false }, { 0.25f, -0.75f, true } };
    quor::DelayEffect fx (1, 1.0f, taps, 0.3f, 0.8f, 0.6f, false);
    fx.prepare (rate);
    const auto expected = referenceTaps (taps, halfSecond, 0.6f, 0.3f, 0.8f, 6 * halfSecond);
    for (size_t n = 0; n < expected.size(); ++n)
        ASSERT_NEAR (fx.processSample (0, n == 0 ? 1.0f : 0.0f), expected[n], 1.0e-6f) << n;
}

// A tap time of zero and one of half a sample must both read the previous input: an input of n + 1
// yields n. The 3000 samples go past the line's 2048 slots, so the check also covers wrap-around.
TEST (DelayEffect, TapsShorterThanOneSampleReadTheNewestSample)
{
    for (const float timeFactor : { 0.0f, 0.5f / static_cast<float> (halfSecond) })
    {
        quor::DelayEffect fx (1, 1.0f, { Tap { timeFactor, 1.0f, false } }, 0.0f, 1.0f, 0.0f, false);
        fx.prepare (rate);
        for (int n = 0; n < 3000; ++n) // fills the whole memory, so the oldest slot holds a sample
        {
            const float x = static_cast<float> (n + 1);
            const float y = fx.processSample (0, x);
            ASSERT_EQ (y, static_cast<float> (n)) << n;
        }
    }
}

// Feeds a left impulse at sample zero and silence on the right, and returns every output pair.
std::vector<std::pair<float, float>> stereoImpulse (quor::DelayEffect& fx, int length)
{
    std::vector<std::pair<float, float>> out;
    for (int n = 0; n < length; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, r = 0.0f;
        fx.processStereo (l, r);
        out.emplace_back (l, r);
    }
    return out;
}

// In ping-pong the left impulse's first echo comes out right at 512 samples, then left at 1024
// with 0.5, then right at 1536 with 0.25. Without ping-pong every echo stays on the left.
TEST (DelayEffect, PingPongAlternatesSides)
{
    quor::DelayEffect fx (2, 1.0f, { Tap { 1.0f, 1.0f, true } }, 0.0f, 1.0f, 0.5f, false, true);
    fx.prepare (rate);
    const auto out = stereoImpulse (fx, 3 * halfSecond + 1);
    EXPECT_EQ (out[halfSecond], std::make_pair (0.0f, 1.0f));
    EXPECT_EQ (out[2 * halfSecond], std::make_pair (0.5f, 0.0f));
    EXPECT_EQ (out[3 * halfSecond], std::make_pair (0.0f, 0.25f));

    quor::DelayEffect straight (2, 1.0f, { Tap { 1.0f, 1.0f, true } }, 0.0f, 1.0f, 0.5f, false, false);
    straight.prepare (rate);
    const auto same = stereoImpulse (straight, 2 * halfSecond + 1);
    EXPECT_EQ (same[halfSecond], std::make_pair (1.0f, 0.0f));
    EXPECT_EQ (same[2 * halfSecond], std::make_pair (0.5f, 0.0f));
}

// The ping-pong flag is set for all three counts. Only with two channels does process route the
// left impulse's echo to channel 1; with one or three channels each channel echoes itself at 512.
TEST (DelayEffect, ProcessTakesStereoPathOnlyForTwoChannels)
{
    for (const size_t numChannels : { 1u, 2u, 3u })
    {
        quor::DelayEffect fx (numChannels, 1.0f, { Tap { 1.0f, 1.0f, true } }, 0.0f, 1.0f, 0.5f, false, true);
        fx.prepare (rate);
        std::vector<std::vector<float>> data (numChannels, std::vector<float> (halfSecond + 1, 0.0f));
        data[0][0] = 1.0f;
        std::vector<float*> pointers;
        for (auto& channel : data)
            pointers.push_back (channel.data());
        fx.process (pointers.data(), halfSecond + 1);

        const size_t echoChannel = numChannels == 2 ? 1 : 0;
        for (size_t c = 0; c < numChannels; ++c)
            EXPECT_EQ (data[c][halfSecond], c == echoChannel ? 1.0f : 0.0f) << numChannels << " " << c;
    }
}

// A smoothing time of 4/rate gives 4 steps. Moving from 0.5 s to 0.25 s multiplies the delay by
// (0.25/0.5)^(1/4) ≈ 0.8409 at each step. The first three steps are compared within a tolerance,
// but the fourth must land exactly on the target, so no rounding residue is left.
TEST (DelayEffect, RampMultipliesTowardsTargetAndEndsExactly)
{
    quor::DelayEffect fx (1, 1.0f, { Tap {} }, 0.0f, 1.0f, 0.0f, false, false, 4.0f / rate);
    fx.prepare (rate);
    auto& ch = fx.getChannel (0);
    ASSERT_EQ (ch.smoothingSteps, 4);

    fx.setDelayTime (0.25f);
    EXPECT_EQ (ch.stepsLeft, 4);
    const float factor = std::pow (0.5f, 0.25f);
    EXPECT_NEAR (ch.stepFactor, factor, 1.0e-6f);

    float expected = 0.5f;
    for (int step = 1; step <= 3; ++step)
    {
        fx.processSample (0, 0.0f);
        expected *= factor;
        EXPECT_NEAR (ch.currentDelay, expected, 1.0e-6f) << step;
    }
    fx.processSample (0, 0.0f);
    EXPECT_EQ (ch.currentDelay, 0.25f);
    EXPECT_EQ (ch.stepsLeft, 0);

    // Two taps take two ramp steps per sample.
    fx.addTap (Tap { 0.5f, 0.0f, false });
    fx.setDelayTime (0.5f);
    fx.processSample (0, 0.0f);
    EXPECT_EQ (ch.stepsLeft, 2);
    fx.processSample (0, 0.0f);
    EXPECT_EQ (ch.currentDelay, 0.5f);
}

TEST (DelayEffect, SmoothingTimePrepareAndChannelChangeEndRamps)
{
    // Sets a new delay and advances one sample, so that a ramp is left running when the next call
    // happens.
    const auto startRamp = [] (quor::DelayEffect& fx) { fx.setDelayTime (0.25f); fx.processSample (0, 0.0f); };

    quor::DelayEffect fx (1, 1.0f, { Tap {} }, 0.0f, 1.0f, 0.0f, true, false, 0.1f);
    fx.prepare (rate);
    startRamp (fx);
    // Changing the smoothing time ends a running ramp at its target, 0.25 s. The new step count is
    // floor(1024 × 0.2) = floor(204.8) = 204.
    fx.setDelaySmoothingTime (0.2f);
    EXPECT_EQ (fx.getChannel (0).stepsLeft, 0);
    EXPECT_EQ (fx.getChannel (0).currentDelay, 0.25f);
    EXPECT_EQ (fx.getChannel (0).smoothingSteps, 204); // floor (1024 x 0.2)

    fx.setDelayTime (0.5f);
    fx.processSample (0, 0.0f);
    // prepare also ends a ramp at its target.
    fx.prepare (rate);
    EXPECT_EQ (fx.getChannel (0).currentDelay, 0.5f);

    fx.setDelayTime (0.25f);
    fx.processSample (0, 0.0f);
    fx.setLowpassCutoff (1000.0f);
    fx.setNumChannels (1); // the same count: nothing happens
    EXPECT_GT (fx.getChannel (0).stepsLeft, 0);
    EXPECT_EQ (fx.getChannel (0).filters[0].cutoff, 1000.0f);

    // A real change of channel count ends the ramp and rebuilds the filters. Channel 0's low-pass
    // is back at 3000 Hz, and the 1000 Hz set before is lost.
    fx.setNumChannels (2);
    EXPECT_EQ (fx.getChannel (0).stepsLeft, 0);
    EXPECT_EQ (fx.getChannel (0).currentDelay, 0.25f);
    EXPECT_EQ (fx.getChannel (0).filters[0].cutoff, 3000.0f);
}

// With the filter flag, each channel gets a low-pass at 3000 Hz then a high-pass at 20 Hz,
// prepared at the given rate, and the cutoff setters reach every channel. Without the flag the
// setters create no filters.
TEST (DelayEffect, FeedbackFiltersAndTheirCutoffSetters)
{
    quor::DelayEffect with (2, 1.0f, { Tap {} }, 0.0f, 1.0f, 0.5f, true);
    with.prepare (48000.0f);
    for (size_t c = 0; c < 2; ++c)
    {
        const auto& filters = with.getChannel (c).filters;
        ASSERT_EQ (filters.size(), 2u);
        EXPECT_EQ (filters[0].mode, quor::ZVAFilter<1>::LowPass);
        EXPECT_EQ (filters[0].cutoff, 3000.0f);
        EXPECT_EQ (filters[1].mode, quor::ZVAFilter<1>::HighPass);
        EXPECT_EQ (filters[1].cutoff, 20.0f);
        EXPECT_EQ (filters[1].sampleRate, 48000.0f);
    }
    with.setLowpassCutoff (5000.0f);
    with.setHighpassCutoff (100.0f);
    EXPECT_EQ (with.getChannel (1).filters[0].cutoff, 5000.0f);
    EXPECT_EQ (with.getChannel (1).filters[1].cutoff, 100.0f);

    quor::DelayEffect without (2, 1.0f, { Tap {} }, 0.0f, 1.0f, 0.5f, false);
    without.prepare (48000.0f);
    without.setLowpassCutoff (5000.0f);
    without.setHighpassCutoff (100.0f);
    EXPECT_TRUE (without.getChannel (0).filters.empty());
    EXPECT_TRUE (without.getChannel (1).filters.empty());
}

TEST (DelayEffect, FilteredFeedbackLosesHighFrequencies)
{
    // A Nyquist-rate burst circulates; the low-pass in the loop shrinks it each pass.
    quor::DelayEffect fx (1, 1.0f, { Tap {} }, 0.0f, 1.0f, 1.0f, true);
    fx.prepare (rate);
    fx.setLowpassCutoff (50.0f);
    float firstPass = 0.0f, secondPass = 0.0f;
    for (int n = 0; n < 3 * halfSecond; ++n)
    {
        const float x = n < 16 ? (n % 2 == 0 ? 1.0f : -1.0f) : 0.0f;
        const float y = std::abs (fx.processSample (0, x));
        if (n >= halfSecond && n < halfSecond + 16)
            firstPass = std::max (firstPass, y);
        if (n >= 2 * halfSecond && n < 2 * halfSecond + 16)
            secondPass = std::max (secondPass, y);
    }
    // The first echo must come out at full level, so the loop low-pass acts only on what is fed
    // back. The second pass has gone through the 50 Hz low-pass once and must stay below half.
    EXPECT_EQ (firstPass, 1.0f);
    EXPECT_LT (secondPass, 0.5f);
}

TEST (DuckingDelay, EchoesDuckUnderLoudInput)
{
    // Feeds one second of constant input with dry 0, so the last sample is the echo times the duck
    // gain. Depth 0.8 leaves a gain of 0.2: a 0.5 input gives 0.1, while a 0.05 input is not
    // ducked and gives 0.05.
    const auto echoLevel = [] (float input)
    {
        quor::DuckingDelay fx (1, 1.0f, { Tap {} }, 0.0f, 1.0f, 0.0f, false, false, 0.0f, 0.0f, 0.1f, 0.8f);
        fx.prepare (rate);
        std::vector<float> data (2 * halfSecond, input);
        float* channels[] { data.data() };
        fx.process (channels, data.size());
        return data.back();
    };
    EXPECT_NEAR (echoLevel (0.5f), 0.5f * 0.2f, 1.0e-3f);
    EXPECT_NEAR (echoLevel (0.05f), 0.05f, 1.0e-6f);
}

TEST (DuckingDelay, HoldsForOneHundredMillisecondsAfterTheInputFalls)
{
    quor::DuckingDelay fx (1, 1.0f, { Tap {} }, 0.0f, 1.0f, 0.0f, false, false, 0.0f, 0.0f, 0.1f, 0.8f);
    // At 1 kHz with every smoothing time at zero, the gain jumps. The 0.1 s hold is 100 samples:
    // after 99 silent samples the gain is still 0.2, and two more release it to 1.
    fx.prepare (1000.0f);
    fx.setEnvelopeAttackTime (0.0f);
    fx.setEnvelopeReleaseTime (0.0f);
    fx.setPeakReleaseTime (0.0f);

    std::vector<float> data (100, 1.0f);
    float* channels[] { data.data() };
    fx.process (channels, data.size());
    EXPECT_FLOAT_EQ (fx.getDuckGain(), 0.2f);

    std::vector<float> silence (99, 0.0f);
    channels[0] = silence.data();
    fx.process (channels, silence.size());
    EXPECT_FLOAT_EQ (fx.getDuckGain(), 0.2f);
    fx.process (channels, 2);
    EXPECT_FLOAT_EQ (fx.getDuckGain(), 1.0f);
}

TEST (DuckingDelay, OneFollowerWatchesAllChannelsAndLookaheadDelaysTheDry)
{
    // Dry 1 and wet 0 make the output the dry signal alone. With setNumChannels (2, 1), the right
    // impulse alone lowers the one duck gain, and the dry comes out 5 samples late.
    quor::DuckingDelay fx (2, 1.0f, { Tap {} }, 1.0f, 0.0f, 0.0f, false, false, 0.0f, 5.0f / 1000.0f, 0.1f, 0.8f);
    fx.setNumChannels (2, 1);
    fx.prepare (1000.0f);

    std::vector<float> left (50, 0.0f), right (50, 0.0f);
    right[10] = 1.0f;
    float* channels[] { left.data(), right.data() };
    fx.process (channels, 50);
    EXPECT_EQ (right[15], 1.0f); // 5 ms of look-ahead at 1 kHz
    EXPECT_EQ (right[10], 0.0f);
    EXPECT_LT (fx.getDuckGain(), 1.0f); // the right channel ducks both
}

// Channels added through the base class get their look-ahead at the next prepare;
// until then they pass without it, and nothing is read past the buffers.
TEST (DuckingDelay, ChannelsRaisedThroughTheBaseClassGetALookahead)
{
    quor::DuckingDelay fx (1, 1.0f, { Tap {} }, 1.0f, 0.0f, 0.0f, false, false, 0.0f, 5.0f / 1000.0f, 0.1f, 0.8f);
    // Three channels are set before the first prepare, so all three get the 5-sample look-ahead
    // there.
    static_cast<quor::DelayEffect&> (fx).setNumChannels (3);

    std::vector<std::vector<float>> data (3, std::vector<float> (20, 0.0f));
    const auto run = [&data, &fx]
    {
        for (auto& channel : data)
            std::fill (channel.begin(), channel.end(), 0.0f);
        data[2][4] = 1.0f;
        float* channels[] { data[0].data(), data[1].data(), data[2].data() };
        fx.process (channels, 20);
    };

    fx.prepare (1000.0f);
    run();
    EXPECT_EQ (data[2][9], 1.0f); // 5 ms at 1 kHz
    EXPECT_EQ (data[2][4], 0.0f);

    // The fourth channel is added after prepare, so its impulse stays at index 4.
    static_cast<quor::DelayEffect&> (fx).setNumChannels (4);
    std::vector<float> fourth (20, 0.0f);
    fourth[4] = 1.0f;
    float* four[] { data[0].data(), data[1].data(), data[2].data(), fourth.data() };
    fx.process (four, 20); // not prepared since the raise: the fourth channel has no look-ahead yet
    EXPECT_EQ (fourth[4], 1.0f);
}

// Setting the look-ahead it already has keeps the signal on its way; a new
// look-ahead uses the memory prepare gave, and the next prepare the full length.
TEST (DuckingDelay, LookaheadSetterKeepsTheMemory)
{
    quor::DuckingDelay fx (1, 1.0f, { Tap {} }, 1.0f, 0.0f, 0.0f, false, false, 0.0f, 5.0f / 1000.0f, 0.1f, 0.8f);
    fx.prepare (1000.0f); // 5 samples of look-ahead in a memory of 8

    std::vector<float> data (40, 0.0f);
    data[2] = 1.0f;
    float* channels[] { data.data() };
    fx.process (channels, 4);
    // Setting the look-ahead it already has between two blocks keeps the impulse written at 2 on
    // its way, and it comes out at 7.
    fx.setLookahead (5.0f / 1000.0f);
    channels[0] = data.data() + 4;
    fx.process (channels, 36);
    EXPECT_EQ (data[7], 1.0f);

    const auto impulseDelay = [&fx]
    {
        std::vector<float> x (64, 0.0f);
        x[0] = 1.0f;
        float* c[] { x.data() };
        fx.process (c, x.size());
        // The index of the first sample equal to 1 is the impulse's delay in samples.
        return std::find (x.begin(), x.end(), 1.0f) - x.begin();
    };
    fx.setLookahead (3.0f / 1000.0f);
    EXPECT_EQ (impulseDelay(), 3);
    fx.setLookahead (20.0f / 1000.0f);
    // 20 ms asks for 20 samples, but until the next prepare the delay stays at 8.
    EXPECT_EQ (impulseDelay(), 8); // the memory prepare gave
    fx.prepare (1000.0f);
    EXPECT_EQ (impulseDelay(), 20);
}

// In stereo, with echoes heard: a loud impulse on the left and a quiet one on
// the right 10 ms later, a 50 ms echo fed back at 0.5, 5 ms of look-ahead,
// followers without smoothing. The loud one ducks the echoes of both sides to
// 1 - depth for the 100 ms hold (the fed-back signal keeps its level); straight
// each side echoes itself, ping-pong the echoes change sides at every pass.
TEST (DuckingDelay, StereoEchoesDuckUnderTheLoudSideAndCrossSidesInPingPong)
{
    constexpr float depth = 0.8f, ducked = 1.0f - depth;
    struct Sound { size_t at; float left, right; };
    struct Case { bool pingPong; std::vector<Sound> sounds; };
    // Straight: the dry left impulse at 5 and right at 15 (after the 5 ms look-ahead), the echoes
    // at 55 and 65 ducked to 0.2 by the loud left, then fed back at 0.5 and unducked once the hold
    // is over: 0.5 at 105, 0.25 at 155. Ping-pong swaps the echo's side at every pass.
    const Case cases[] {
        { false, { { 5, 1.0f, 0.0f }, { 15, 0.0f, 0.05f }, { 55, ducked, 0.0f }, { 65, 0.0f, 0.05f * ducked },
                   { 105, 0.5f, 0.0f }, { 115, 0.0f, 0.025f }, { 155, 0.25f, 0.0f }, { 165, 0.0f, 0.0125f } } },
        { true, { { 5, 1.0f, 0.0f }, { 15, 0.0f, 0.05f }, { 55, 0.0f, ducked }, { 65, 0.05f * ducked, 0.0f },
                  { 105, 0.5f, 0.0f }, { 115, 0.0f, 0.025f }, { 155, 0.0f, 0.25f }, { 165, 0.0125f, 0.0f } } },
    };

    for (const auto& c : cases)
    {
        quor::DuckingDelay fx (2, 1.0f, { Tap { 1.0f, 1.0f, true } }, 1.0f, 1.0f, 0.5f, false, c.pingPong, 0.0f, 0.005f, 0.1f, depth);
        fx.prepare (1000.0f);
        // The 50 ms delay is set after prepare, inside the one-second line.
        fx.setDelayTime (0.05f);
        fx.setEnvelopeAttackTime (0.0f);
        fx.setEnvelopeReleaseTime (0.0f);
        fx.setPeakReleaseTime (0.0f);

        std::vector<float> left (200, 0.0f), right (200, 0.0f);
        left[0] = 1.0f;
        right[10] = 0.05f;
        float* channels[] { left.data(), right.data() };
        fx.process (channels, left.size());

        std::vector<float> expectedLeft (200, 0.0f), expectedRight (200, 0.0f);
        for (const auto& sound : c.sounds)
        {
            expectedLeft[sound.at] = sound.left;
            expectedRight[sound.at] = sound.right;
        }
        for (size_t n = 0; n < left.size(); ++n)
        {
            EXPECT_FLOAT_EQ (left[n], expectedLeft[n]) << (c.pingPong ? "ping-pong" : "straight") << ", left, sample " << n;
            EXPECT_FLOAT_EQ (right[n], expectedRight[n]) << (c.pingPong ? "ping-pong" : "straight") << ", right, sample " << n;
        }
    }
}

TEST (ModulatedDelay, WithoutDepthIsAPureDelay)
{
    // With zero depth and a centre of 8/rate seconds, the impulse must come out exactly 8 samples
    // later and nowhere else.
    quor::ModulatedDelay fx (1, 8.0f / rate, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    fx.prepare (rate);
    std::vector<float> data (32, 0.0f);
    data[0] = 1.0f;
    float* channels[] { data.data() };
    fx.process (channels, data.size());
    for (size_t n = 0; n < data.size(); ++n)
        EXPECT_FLOAT_EQ (data[n], n == 8 ? 1.0f : 0.0f) << n;
}

TEST (ModulatedDelay, DelayFollowsTheSine)
{
    constexpr float centre = 0.01f, depth = 0.004f, lfo = 2.0f, sampleRate = 48000.0f;
    quor::ModulatedDelay fx (1, centre, depth, 0.0f, lfo, 0.0f, 0.0f, 1.0f);
    fx.prepare (sampleRate);
    // The input rises by 0.001 per sample. Linear interpolation of a ramp is exact, so (input -
    // output) / 0.001 is the delay in samples. Expected: (0.01 + 0.004·sin(2π·2·n/48000)) × 48000,
    // or 480 ± 192 samples. Checks begin at 2000, beyond the longest delay of 672, and step by 997
    // to hit varied phases, within half a sample.
    std::vector<float> ramp (24000);
    for (size_t n = 0; n < ramp.size(); ++n)
        ramp[n] = static_cast<float> (n) * 0.001f;
    auto out = ramp;
    float* channels[] { out.data() };
    fx.process (channels, out.size());

    for (size_t n = 2000; n < ramp.size(); n += 997)
    {
        // On a ramp the interpolated read gives the delay directly.
        const double delay = (ramp[n] - out[n]) / 0.001;
        const double expected = (centre + depth * std::sin (2.0 * 3.14159265358979 * lfo * static_cast<double> (n) / sampleRate)) * sampleRate;
        EXPECT_NEAR (delay, expected, 0.5) << n;
    }
}
} // namespace
