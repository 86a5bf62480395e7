/*
 * Tests the envelope follower, compressor, Linkwitz-Riley filter bank and multi-band compressor
 * with GoogleTest. The follower tests check that each time constant becomes log(0.368) over its
 * length in samples, so a step reaches about 63 percent after that time. The compressor tests
 * check the static gain curve, steady-state gain with and without make-up, which channels feed the
 * detector or get the gain, and the look-ahead delay. The filter-bank and multi-band tests feed
 * sine waves and compare RMS levels after a settling time, so they measure magnitude only.
 */
#include "libraries/dsp/Compressor.h"
#include "libraries/dsp/EnvelopeFollower.h"
#include "libraries/dsp/FilterBankLR.h"
#include "libraries/dsp/MultiBandCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

namespace
{
using RmsFollower = quor::EnvelopeFollower<2, 0, 0>;
using PeakFollower = quor::EnvelopeFollower<0, 0, 0>;

// Reference coefficient: log(0.368), about -1, divided by the time in samples, for example 0.01 s
// at 10000 Hz gives about -0.01. Non-positive times give 0.
float coefficient (float seconds, float rate) { return seconds > 0.0f ? std::log (0.368f) / (seconds * rate) : 0.0f; }

struct TimeCase { float seconds; float rate; };

void PrintTo (const TimeCase& c, std::ostream* os) { *os << c.seconds << " s at " << c.rate << " Hz"; }

class FollowerTimeConstant : public ::testing::TestWithParam<TimeCase> {};

TEST_P (FollowerTimeConstant, CoefficientIsLogOf0368OverSamples)
{
    const auto [seconds, rate] = GetParam();
    RmsFollower f;
    f.prepare (rate);
    f.setAttackTime (seconds);
    f.setReleaseTime (seconds);
    // Attack and release use the same formula, so both are checked against one reference.
    EXPECT_FLOAT_EQ (f.attackCoefficient, coefficient (seconds, rate));
    EXPECT_FLOAT_EQ (f.releaseCoefficient, coefficient (seconds, rate));
    if (seconds <= 0.0f)
    {
        EXPECT_EQ (f.attackCoefficient, 0.0f);
        EXPECT_EQ (f.releaseCoefficient, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, FollowerTimeConstant,
                          ::testing::Values (TimeCase { 0.001f, 44100.0f }, TimeCase { 0.05f, 48000.0f }, TimeCase { 2.0f, 96000.0f },
                                             TimeCase { 0.0f, 44100.0f }, TimeCase { -0.5f, 44100.0f }));

TEST (EnvelopeFollower, DefaultsAndPrepare)
{
    PeakFollower f;
    EXPECT_EQ (f.attackTime, 0.01f);
    EXPECT_EQ (f.releaseTime, 0.1f);
    EXPECT_EQ (f.sampleRate, 44100.0f);
    // The coefficient is still 0 while attack time already has its default, so coefficients only
    // appear once prepare runs.
    EXPECT_EQ (f.attackCoefficient, 0.0f);
    EXPECT_EQ (f.envelope, 0.0f);

    f.prepare (48000.0f);
    EXPECT_FLOAT_EQ (f.attackCoefficient, coefficient (0.01f, 48000.0f));
    EXPECT_FLOAT_EQ (f.releaseCoefficient, coefficient (0.1f, 48000.0f));
    f.processSample (0.8f);
    // A rising peak is taken in full on the first sample, as the peak test below also expects.
    EXPECT_EQ (f.envelope, 0.8f);
    f.prepare (48000.0f);
    EXPECT_EQ (f.envelope, 0.0f);
}

TEST (EnvelopeFollower, NearlyEqualTimeKeepsCoefficientEvenAfterRateChange)
{
    RmsFollower f;
    f.prepare (44100.0f);
    const float before = f.attackCoefficient;
    // Setting the rate directly skips prepare, so coefficients keep their 44100 Hz values until a
    // setter recomputes them.
    f.sampleRate = 96000.0f;
    // A time within a tiny margin of the current one is taken as unchanged, so the old 44100 Hz
    // coefficient stays.
    f.setAttackTime (0.01f + 5.0e-9f);
    EXPECT_EQ (f.attackCoefficient, before);
    // 0.1 s equals the current release time, so the 44100 Hz coefficient stays here too.
    f.setReleaseTime (0.1f);
    EXPECT_FLOAT_EQ (f.releaseCoefficient, coefficient (0.1f, 44100.0f));

    f.setAttackTime (0.02f);
    EXPECT_FLOAT_EQ (f.attackCoefficient, coefficient (0.02f, 96000.0f));
}

TEST (EnvelopeFollower, ReachesSixtyThreePercentAfterItsTime)
{
    constexpr float rate = 10000.0f;
    RmsFollower rms;
    rms.prepare (rate);
    rms.setAttackTime (0.01f); // 100 samples
    for (int n = 0; n < 100; ++n)
        rms.processSample (1.0f);
    // The RMS follower smooths the squared input, so after 100 samples the mean square is near 1 -
    // 0.368 and the envelope near its square root, about 0.795.
    EXPECT_NEAR (rms.envelope, std::sqrt (1.0f - 0.368f), 2.0e-3f);

    PeakFollower peak;
    peak.prepare (rate);
    peak.setReleaseTime (0.02f); // 200 samples
    EXPECT_EQ (peak.processSample (-0.9f), 0.9f); // rises at once
    float level = 0.0f;
    for (int n = 0; n < 200; ++n)
        level = peak.processSample (0.0f);
    // After its 200-sample release time the level falls to about 0.368 of 0.9.
    EXPECT_NEAR (level, 0.9f * 0.368f, 2.0e-3f);

    PeakFollower instant;
    instant.prepare (rate);
    instant.setReleaseTime (0.0f);
    instant.processSample (1.0f);
    // A release time of 0 gives coefficient 0, so the level drops to the new input at once.
    EXPECT_EQ (instant.processSample (0.25f), 0.25f);
}

using Props = quor::Compressor::ChannelProperties;

quor::Compressor makeCompressor (std::initializer_list<Props> channels, float threshold = -20.0f, float ratio = 4.0f, float knee = 0.0f,
                                 bool autoMakeUp = false, float lookAhead = 0.0f, float maxLookAhead = 0.05f)
{
    // Arguments are channels, enabled, auto make-up, look-ahead, averaging, threshold, ratio,
    // knee, 1 ms attack, 50 ms release, look-ahead time and its maximum.
    return quor::Compressor (channels, true, autoMakeUp, true, false, threshold, ratio, knee, 0.001f, 0.05f, lookAhead, maxLookAhead);
}

TEST (Compressor, ChannelCountsFollowFlagsAndActiveChannels)
{
    // Active channels with the first flag set are 0 and 1, and with the second flag 0 and 2, so
    // both counts start at 2.
    auto c = makeCompressor ({ { true, true }, { true, false }, { false, true }, { false, false } });
    EXPECT_EQ (c.firstFlagCount, 2u);
    EXPECT_EQ (c.secondFlagCount, 2u);

    // Turning off channel 0 removes it from both counts.
    c.setChannelActive (0, false);
    EXPECT_EQ (c.firstFlagCount, 1u);
    EXPECT_EQ (c.secondFlagCount, 1u);
    c.setChannelActive (2, false);
    EXPECT_EQ (c.secondFlagCount, 0u);

    auto empty = makeCompressor ({});
    EXPECT_EQ (empty.firstFlagCount, 0u);
    EXPECT_EQ (empty.secondFlagCount, 0u);
}

// Reference curve in dB: unchanged below the knee, straight slope 1/r above it, and a quadratic
// blend across width w; at x = t = -20 with r = 4 and w = 10 it gives -20 - 0.75 * 25 / 20 =
// -20.9375.
float softKneeCurve (float x, float t, float r, float w)
{
    if (2.0f * (x - t) < -w)
        return x;
    if (2.0f * std::abs (x - t) <= w)
        return x + (1.0f / r - 1.0f) * (x - t + w / 2.0f) * (x - t + w / 2.0f) / (2.0f * w);
    return t + (x - t) / r;
}

TEST (Compressor, SoftKneeStaticCurve)
{
    const auto c = makeCompressor ({ {} }, -20.0f, 4.0f, 10.0f);
    for (const float x : { -60.0f, -25.0f, -24.0f, -20.0f, -16.0f, -15.0f, -6.0f, 0.0f })
        EXPECT_NEAR (c.computeGain (x), softKneeCurve (x, -20.0f, 4.0f, 10.0f), 1.0e-4f) << x;
}

TEST (Compressor, SteadyLevelSettlesOnTheCurveAndMakeUpRestoresFullScale)
{
    struct LevelCase { float input; bool autoMakeUp; };
    for (const auto c : { LevelCase { 0.5f, false }, LevelCase { 0.05f, false }, LevelCase { 1.0f, true }, LevelCase { 0.5f, true } })
    {
        auto comp = makeCompressor ({ {} }, -20.0f, 4.0f, 0.0f, c.autoMakeUp);
        comp.prepare (10000.0f);
        float frame = 0.0f;
        // 20000 samples at 10 kHz is two seconds, far beyond the 50 ms release, so the gain has
        // settled.
        for (int n = 0; n < 20000; ++n)
        {
            frame = c.input;
            comp.processFrame (&frame);
        }
        const float xDb = 20.0f * std::log10 (c.input);
        // Auto make-up adds back the gain the curve takes at 0 dB: the curve gives -20 + 20 / 4 =
        // -15 dB there, so +15 dB, and an input of 1.0 comes out at 1.0.
        const float makeUp = c.autoMakeUp ? -(-20.0f + 20.0f / 4.0f) : 0.0f;
        const float expected = c.input * std::pow (10.0f, (softKneeCurve (xDb, -20.0f, 4.0f, 0.0f) - xDb + makeUp) / 20.0f);
        EXPECT_NEAR (frame, expected, 1.0e-4f) << c.input << " " << c.autoMakeUp;
    }
}

TEST (Compressor, KeyOnlyAndInactiveChannelsAreNotScaled)
{
    // As this test shows, the first flag feeds a channel to the detector and the second makes it
    // take the gain; channel 2 has both but is then turned off.
    auto comp = makeCompressor ({ { true, false }, { false, true }, { true, true } });
    comp.setChannelActive (2, false);
    comp.prepare (10000.0f);
    std::vector<float> frame (3);
    for (int n = 0; n < 20000; ++n)
    {
        frame = { 1.0f, 0.1f, 0.7f };
        comp.processFrame (frame.data());
    }
    // Channel 0 only feeds the detector and channel 2 is inactive, so both come out unchanged.
    EXPECT_EQ (frame[0], 1.0f);
    EXPECT_EQ (frame[2], 0.7f);
    // Channel 1 takes the gain set by channel 0's 0 dB level: -20 + 20 / 4 = -15 dB out, so -15 dB of gain.
    EXPECT_NEAR (frame[1], 0.1f * std::pow (10.0f, -15.0f / 20.0f), 1.0e-4f);
}

TEST (Compressor, SwitchesSelectKeyAveragingBypassAndLookAhead)
{
    struct SwitchCase { bool enabled; bool lookAhead; bool average; float keyLevelDb; };
    for (const auto c : { SwitchCase { true, false, false, 0.0f },
                          SwitchCase { true, false, true, 20.0f * std::log10 (std::sqrt (0.5f)) }, // RMS of 1 and 0
                          SwitchCase { false, false, false, 0.0f } })
    {
        quor::Compressor comp ({ { true, false }, { true, false }, { false, true } }, c.enabled, false, c.lookAhead, c.average,
                               -20.0f, 4.0f, 0.0f, 0.001f, 0.05f, 0.01f, 0.02f);
        comp.prepare (1000.0f);
        std::vector<float> frame (3);
        for (int n = 0; n < 5000; ++n)
        {
            frame = { 1.0f, 0.0f, 0.1f };
            comp.processFrame (frame.data());
        }
        // For the averaged key, -20 + 16.99 / 4 = -15.75 dB out from -3.01 dB in, so about -12.74
        // dB of gain; a disabled compressor applies 0 dB.
        const float reduction = c.enabled ? (-20.0f + (c.keyLevelDb + 20.0f) / 4.0f) - c.keyLevelDb : 0.0f;
        EXPECT_NEAR (frame[2], 0.1f * std::pow (10.0f, reduction / 20.0f), 1.0e-4f) << c.enabled << c.average;
    }

    // With look-ahead on, a disabled compressor still delays, so the latency stays the same.
    quor::Compressor delayed ({ {} }, false, false, true, false, -20.0f, 4.0f, 0.0f, 0.001f, 0.05f, 0.01f, 0.02f);
    delayed.prepare (1000.0f);
    std::vector<float> out;
    for (int n = 0; n < 20; ++n)
    {
        float x = n == 0 ? 1.0f : 0.0f;
        delayed.processFrame (&x);
        out.push_back (x);
    }
    EXPECT_EQ (out[0], 0.0f);
    // At 1000 Hz a 0.01 s look-ahead is 10 samples, so the impulse at 0 comes out at 10.
    EXPECT_FLOAT_EQ (out[10], 1.0f);
}

constexpr float exactRate = 1024.0f;

TEST (Compressor, LookAheadDelaysTheSignal)
{
    // Threshold 0 with ratio 1 applies no gain, leaving only the 10-sample look-ahead delay.
    auto comp = makeCompressor ({ {} }, 0.0f, 1.0f, 0.0f, false, 10.0f / exactRate, 20.0f / exactRate);
    comp.prepare (exactRate);
    for (int n = 0; n < 40; ++n)
    {
        float x = n == 3 ? 0.5f : 0.0f;
        comp.processFrame (&x);
        EXPECT_FLOAT_EQ (x, n == 13 ? 0.5f : 0.0f) << n;
    }
}

TEST (Compressor, MaxLookAheadDiscardsTheMemoryAndLookAheadKeepsIt)
{
    // At n = 5 the impulse written at 2 is still inside the look-ahead line.
    const auto run = [] (bool changeMaximum)
    {
        auto comp = makeCompressor ({ {} }, 0.0f, 1.0f, 0.0f, false, 10.0f / exactRate, 20.0f / exactRate);
        comp.prepare (exactRate);
        std::vector<float> out;
        for (int n = 0; n < 30; ++n)
        {
            if (n == 5)
            {
                // Setting the maximum, even to the same value, rebuilds the line and drops the
                // impulse; changing only the look-ahead moves the read point to 6 samples and
                // keeps it.
                if (changeMaximum)
                    comp.setMaxLookAhead (20.0f / exactRate);
                else
                    comp.setLookAhead (6.0f / exactRate);
            }
            float x = n == 2 ? 1.0f : 0.0f;
            comp.processFrame (&x);
            out.push_back (x);
        }
        return out;
    };

    const auto kept = run (false);
    EXPECT_FLOAT_EQ (kept[8], 1.0f); // the impulse at 2 comes out 6 samples later
    const auto discarded = run (true);
    for (const float v : discarded)
        EXPECT_EQ (v, 0.0f);
}

// Returns output RMS over input RMS for a sine; the default band, SIZE_MAX, means the sum of all
// bands.
double bandSumGain (std::initializer_list<float> crossovers, double frequency, double rate, size_t band = SIZE_MAX)
{
    quor::FilterBankLR bank (crossovers);
    bank.prepare (static_cast<float> (rate));
    std::vector<float> bands (bank.getNumBands());
    double sumIn = 0, sumOut = 0;
    // At 48000 Hz the first 9600 samples are skipped so the filters settle, then 24000 are
    // measured.
    const int settle = static_cast<int> (rate * 0.2), length = static_cast<int> (rate * 0.5);
    for (int n = 0; n < settle + length; ++n)
    {
        const auto x = static_cast<float> (std::sin (2.0 * std::numbers::pi * frequency * n / rate));
        bank.processSample (x, bands.data());
        double y = 0;
        if (band == SIZE_MAX)
            for (const float b : bands)
                y += b;
        else
            y = bands[band];
        if (n >= settle)
        {
            sumIn += static_cast<double> (x) * x;
            sumOut += y * y;
        }
    }
    return std::sqrt (sumOut / sumIn);
}

TEST (FilterBankLR, ConstructionMakesIdentitySections)
{
    quor::FilterBankLR bank { 200.0f, 1000.0f, 5000.0f };
    EXPECT_EQ (bank.crossoverFrequencies, (std::vector<float> { 200.0f, 1000.0f, 5000.0f }));
    ASSERT_EQ (bank.firstSections.size(), 3u);
    ASSERT_EQ (bank.secondSections.size(), 3u);
    // Before prepare each section must pass its input unchanged.
    for (auto* sections : { &bank.firstSections, &bank.secondSections })
        for (auto& s : *sections)
            for (const float x : { 1.0f, -0.5f, 0.25f })
                EXPECT_EQ (s.processSample (x), x);
}

TEST (FilterBankLR, BandsSumFlatInMagnitude)
{
    for (const auto frequency : { 30.0, 200.0, 480.0, 1000.0, 2400.0, 7000.0, 15000.0 })
    {
        // Linkwitz-Riley bands sum to an all-pass, so the summed magnitude should stay within 0.1
        // percent of 1 at every frequency.
        EXPECT_NEAR (bandSumGain ({ 1000.0f }, frequency, 48000.0), 1.0, 1.0e-3) << frequency;
        EXPECT_NEAR (bandSumGain ({ 120.0f, 1000.0f, 6000.0f }, frequency, 48000.0), 1.0, 1.0e-3) << frequency;
    }
}

TEST (FilterBankLR, EachBandIsSixDecibelsDownAtItsCrossover)
{
    // Second-order Linkwitz-Riley: |1 / (1 + j)^2| = 0.5 at the crossover.
    EXPECT_NEAR (bandSumGain ({ 1000.0f }, 1000.0, 48000.0, 0), 0.5, 2.0e-3);
    EXPECT_NEAR (bandSumGain ({ 1000.0f }, 1000.0, 48000.0, 1), 0.5, 2.0e-3);
    // 50 Hz is a twentieth of the crossover, so the second-order high band passes about (50 /
    // 1000)^2 = 0.0025.
    EXPECT_NEAR (bandSumGain ({ 1000.0f }, 50.0, 48000.0, 1), 0.0025, 1.0e-3);
    EXPECT_NEAR (bandSumGain ({ 1000.0f }, 20000.0, 48000.0, 0), 0.0, 5.0e-3);
}

TEST (MultiBandCompressor, UnityRatioIsFlatAndLowThresholdReducesLevel)
{
    const auto rms = [] (float threshold, float ratio)
    {
        // A two-channel prototype with default channel properties, compression enabled and no
        // make-up, averaging or look-ahead.
        const quor::Compressor prototype ({ {}, {} }, true, false, false, false, threshold, ratio, 0.0f, 0.001f, 0.05f, 0.0f, 0.0f);
        quor::MultiBandCompressor mbc ({ 300.0f, 3000.0f }, prototype);
        EXPECT_EQ (mbc.getNumBands(), 3u);
        mbc.prepare (48000.0f);
        std::vector<float> left (48000), right (48000);
        for (size_t n = 0; n < left.size(); ++n)
            left[n] = right[n] = 0.5f * std::sin (2.0f * std::numbers::pi_v<float> * 1000.0f * static_cast<float> (n) / 48000.0f);
        float* channels[] { left.data(), right.data() };
        // Processes both channels in place through pointers to their first samples.
        mbc.process (channels, left.size());
        double sum = 0;
        // Measures only the second half second, after the gains have settled.
        for (size_t n = 24000; n < left.size(); ++n)
            sum += static_cast<double> (right[n]) * right[n];
        return std::sqrt (sum / 24000.0);
    };

    // Ratio 1 applies no gain and the bands sum flat, so the RMS matches a 0.5 sine, 0.5 / sqrt(2)
    // or about 0.354.
    EXPECT_NEAR (rms (0.0f, 1.0f), 0.5 / std::sqrt (2.0), 1.0e-3);
    // A -30 dB threshold with ratio 8 must pull the -6 dB peak tone below half its unprocessed
    // RMS.
    EXPECT_LT (rms (-30.0f, 8.0f), 0.5 * 0.5 / std::sqrt (2.0));
}
} // namespace
