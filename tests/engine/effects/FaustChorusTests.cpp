/*
 * Tests a faustChorus by driving its compute in blocks and comparing the outputs against formulas
 * and against a sample-by-sample reference. Every chorus is built by preparedChorus, which calls
 * instanceConstants, then instanceClear, then writes the settings. The tests check the wet fade-in
 * after a clear, the 0.1 s glide of the settings, the left/right LFO relation, and that the delay
 * lines run on the unclamped sample rate. Delays are read from impulse responses by measureDelays.
 * The last test runs all block loop widths and irregular block sizes, and requires bit-exact
 * agreement with ReferenceChorus.
 */
#include "tests/engine/effects/BlockLoopWidths.h"
#include "tests/engine/effects/EffectProbes.h"
#include "tests/engine/effects/FloatBits.h"
#include "tests/engine/effects/TestNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Rate is in cycles per second. Depth and baseDelay are in milliseconds (the reference scales them
// by 0.001). Phase is in degrees, and 180 makes the inversion 1.
struct ChorusSettings
{
    float rate, depth, baseDelay, phase;
};

// Phase 180 inverts the right LFO. The rate gives an LFO period of 1 / 0.513 ≈ 1.95 s.
constexpr ChorusSettings typeOne { 0.513f, 3.61f, 1.54f, 180.0f };
constexpr ChorusSettings typeOnePlusTwo { 9.75f, 0.34f, 3.22f, 0.0f };

// These are targets only: the chorus glides toward them per sample, as the glide test measures.
void apply (faustChorus& chorus, const ChorusSettings& s)
{
    chorus.rate = s.rate;
    chorus.depth = s.depth;
    chorus.baseDelay = s.baseDelay;
    chorus.phase = s.phase;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Runs the chorus in blocks of 512 samples, out of place.
Stereo run (faustChorus& chorus, const std::vector<float>& input)
{
    // The input is copied because compute takes non-const pointers. Out-of-place blocks therefore
    // never write the caller's vector.
    Stereo out { std::vector<float> (input.size()), std::vector<float> (input.size()) };
    auto source = input;
    for (size_t start = 0; start < input.size(); start += 512)
    {
        // The last block may be short: 44100 samples give 86 blocks of 512 and one of 68.
        const auto count = static_cast<int> (std::min<size_t> (512, input.size() - start));
        float* in[] = { source.data() + start };
        float* outs[] = { out.left.data() + start, out.right.data() + start };
        chorus.compute (count, in, outs);
    }
    return out;
}

// Feeds one impulse every `spacing` samples and returns, per impulse and side, the
// delay in samples at which the delayed copy arrives (centre of its energy).
struct Delays
{
    std::vector<double> left, right;
};

Delays measureDelays (faustChorus& chorus, int impulses, int spacing)
{
    std::vector<float> input (static_cast<size_t> (impulses * spacing), 0.0f);
    for (int k = 0; k < impulses; ++k)
        input[static_cast<size_t> (k * spacing)] = 1.0f;
    const auto out = run (chorus, input);

    // This is the energy-weighted mean lag over n = 1 … spacing-1. Lag 0 is skipped because it
    // holds the dry 0.83 × impulse. If all the energy sits at lag 68, the result is 68.
    const auto centre = [&] (const std::vector<float>& y, int start) {
        double weighted = 0.0, energy = 0.0;
        for (int n = 1; n < spacing; ++n)
        {
            const double e = static_cast<double> (y[static_cast<size_t> (start + n)]) * y[static_cast<size_t> (start + n)];
            weighted += n * e;
            energy += e;
        }
        return weighted / energy;
    };

    Delays d;
    for (int k = 0; k < impulses; ++k)
    {
        d.left.push_back (centre (out.left, k * spacing));
        d.right.push_back (centre (out.right, k * spacing));
    }
    return d;
}

// Delay that the lines' anti-aliasing filters add, in seconds.
constexpr double filterLatency = 0.115e-3;

std::unique_ptr<faustChorus> preparedChorus (int sampleRate, const ChorusSettings& settings)
{
    auto chorus = createFaustChorus();
    chorus->instanceConstants (sampleRate);
    chorus->instanceClear();
    apply (*chorus, settings);
    return chorus;
}
} // namespace

TEST (FaustChorus, FirstSampleAfterAClearCarriesAWetShareOfOneMinusThePole)
{
    // The clamped rate sets the smoothing pole: 384000 Hz smooths as 192000 Hz does.
    struct Case { int rate; double poleRate; };
    for (const auto& c : { Case { 44100, 44100.0 }, Case { 48000, 48000.0 }, Case { 96000, 96000.0 }, Case { 384000, 192000.0 } })
    {
        auto chorus = preparedChorus (c.rate, typeOne);
        const auto out = run (*chorus, { 1.0f, 0.0f });

        // The lines are still empty, so the output is 0.83 x wet + (1 - wet) of the input.
        const double wet = 1.0 - std::exp (-10.0 / c.poleRate);
        const double expected = 0.83 * wet + (1.0 - wet);
        EXPECT_NEAR (out.left[0], expected, 2e-7) << c.rate;
        EXPECT_NEAR (out.right[0], expected, 2e-7) << c.rate;
        EXPECT_EQ (chorus->getSampleRate(), c.rate);
    }

    // The unclamped rate would give a visibly different first sample.
    auto chorus = preparedChorus (384000, typeOne);
    // The clamped rate gives wet ≈ 5.21e-5 and the unclamped rate ≈ 2.60e-5. Times 0.17, the two
    // outputs differ by about 4.4e-6, which exceeds the 2e-6 margin.
    const double unclampedWet = 1.0 - std::exp (-10.0 / 384000.0);
    EXPECT_GT (std::abs (run (*chorus, { 1.0f }).left[0] - (1.0 - 0.17 * unclampedWet)), 2e-6);
}

TEST (FaustChorus, WetShareApproachesOneWithATenthOfASecond)
{
    auto chorus = preparedChorus (44100, typeOne);
    run (*chorus, std::vector<float> (4410, 0.0f));
    // After 4410 samples the fade is 1 − pole^4410 = 1 − e^(−4410 × 10 / 44100) = 1 − e^(−1) ≈
    // 0.632.
    EXPECT_NEAR (FaustChorusProbe (*chorus).wetFade(), 1.0 - std::exp (-1.0), 1e-3);
}

TEST (FaustChorus, TypeOnePlusTwoFromAClearedStartGivesIdenticalChannels)
{
    const auto input = noise (44100, 7, 0.5f);

    auto chorus = preparedChorus (44100, typeOnePlusTwo);
    const auto out = run (*chorus, input);
    // With phase 0 the smoothed inversion stays 0, so the right LFO equals the left one. Both
    // lines then see the same input and delays.
    EXPECT_EQ (out.left, out.right);

    auto inverted = preparedChorus (44100, typeOne);
    const auto differing = run (*inverted, input);
    EXPECT_NE (differing.left, differing.right);
}

TEST (FaustChorus, PhaseOneEightyPutsTheRightDelayAtItsMaximumWhenTheLeftIsAtItsMinimum)
{
    constexpr int fs = 44100;
    auto chorus = preparedChorus (fs, typeOne);
    // After one second at this pole, the smoothed values have covered 1 − e^(−10) of their way to
    // the targets.
    run (*chorus, std::vector<float> (fs, 0.0f));  // let the smoothing settle

    // 2.5 s of impulses, 10 ms apart, cover more than one LFO period (1.95 s).
    const auto d = measureDelays (*chorus, 250, 441);

    const auto leftMin = std::min_element (d.left.begin(), d.left.end()) - d.left.begin();
    const auto leftMax = std::max_element (d.left.begin(), d.left.end()) - d.left.begin();
    const double rightMin = *std::min_element (d.right.begin(), d.right.end());
    const double rightMax = *std::max_element (d.right.begin(), d.right.end());

    EXPECT_NEAR (d.right[static_cast<size_t> (leftMin)], rightMax, 1.5);
    EXPECT_NEAR (d.right[static_cast<size_t> (leftMax)], rightMin, 1.5);

    // The sweep runs from the base delay to base plus depth on both sides; the
    // lines' filters add a latency of about 0.1 ms.
    EXPECT_NEAR (d.left[static_cast<size_t> (leftMax)] - d.left[static_cast<size_t> (leftMin)], 3.61e-3 * fs, 1.5);
    EXPECT_NEAR (rightMax - rightMin, 3.61e-3 * fs, 1.5);
    for (double measuredMin : { d.left[static_cast<size_t> (leftMin)], rightMin })
        EXPECT_NEAR (measuredMin - 1.54e-3 * fs, filterLatency * fs, 0.05e-3 * fs);
}

TEST (FaustChorus, TypeChangesGlideWithATenthOfASecondTimeConstant)
{
    constexpr int fs = 44100;
    auto chorus = preparedChorus (fs, typeOne);
    run (*chorus, noise (fs, 8, 0.5f));

    const FaustChorusProbe probe (*chorus);
    // Each entry holds a reader, its value before the switch, and its target. Delays are in
    // seconds, the rate in Hz, and the inversion as a fraction.
    struct Smoothed { float (FaustChorusProbe::*read)() const; double start; double target; };
    const Smoothed values[] = {
        { &FaustChorusProbe::leftBase, probe.leftBase(), typeOnePlusTwo.baseDelay * 1e-3 },
        { &FaustChorusProbe::leftTop, probe.leftTop(), (typeOnePlusTwo.baseDelay + typeOnePlusTwo.depth) * 1e-3 },
        { &FaustChorusProbe::rightBase, probe.rightBase(), typeOnePlusTwo.baseDelay * 1e-3 },
        { &FaustChorusProbe::smoothedRate, probe.smoothedRate(), typeOnePlusTwo.rate },
        { &FaustChorusProbe::inversion, probe.inversion(), 0.0 },
    };

    apply (*chorus, typeOnePlusTwo);

    // This is the per-sample pole. The remaining share of each jump is e^(−1) ≈ 0.368 after 4410
    // samples and e^(−3) ≈ 0.050 after 13230.
    const double pole = std::exp (-10.0 / fs);
    int done = 0;
    for (int samples : { 1, 4410, 13230 })
    {
        // Only the samples since the previous checkpoint are run, so the checks fall at cumulative
        // counts of 1, 4410 and 13230.
        run (*chorus, noise (static_cast<size_t> (samples - done), 9, 0.5f));
        done = samples;

        for (const auto& v : values)
        {
            const double expected = v.target + (v.start - v.target) * std::pow (pole, samples);
            // The tolerance is 0.2 % of each value's jump, so it scales to values as different as
            // milliseconds and Hz.
            EXPECT_NEAR ((probe.*v.read)(), expected, 2e-3 * std::abs (v.start - v.target)) << "after " << samples << " samples";
        }
    }
}

TEST (FaustChorus, LineClockUsesTheUnclampedSampleRate)
{
    // No sweep: the delay is the base delay, counted in samples of 384000 Hz
    // (half as many if the lines ran on the clamped 192000 Hz).
    constexpr int fs = 384000;
    double delays[2] {};
    for (int i = 0; i < 2; ++i)
    {
        // With rate 0 the LFO phase stays 0, which gives a triangle value of 0, so the delay is
        // exactly the base delay.
        auto chorus = preparedChorus (fs, { 0.0f, 0.0f, i == 0 ? 2.0f : 4.0f, 0.0f });
        run (*chorus, std::vector<float> (fs, 0.0f));
        delays[i] = measureDelays (*chorus, 1, 3000).left[0];
    }

    // A 2 ms difference at 384000 Hz is 768 samples. A clock at 192000 Hz would give 384.
    EXPECT_NEAR (delays[1] - delays[0], 0.002 * fs, 4.0);
    // The filter latency is 0.115 ms ≈ 44.2 samples here, with a tolerance of 19.2 samples.
    EXPECT_NEAR (delays[0] - 0.002 * fs, filterLatency * fs, 0.05e-3 * fs);
}

TEST (FaustChorus, DeclaresItsTwoZonesToItself)
{
    auto chorus = createFaustChorus();
    ASSERT_NE (chorus->chorusOneZonePointer, nullptr);
    ASSERT_NE (chorus->chorusTwoZonePointer, nullptr);
    EXPECT_NE (chorus->chorusOneZonePointer, chorus->chorusTwoZonePointer);
    EXPECT_EQ (chorus->getNumInputs(), 1);
    EXPECT_EQ (chorus->getNumOutputs(), 2);
    // Before instanceConstants is called, the sample rate reads as 44100.
    EXPECT_EQ (chorus->getSampleRate(), 44100);
}

namespace
{
// The chorus sample by sample as its algorithm reads, each side through its own
// line's per-sample definition: what the block path must reproduce bit for bit.
struct ReferenceChorus
{
    // fs stays unclamped for the line delays. The smoothing pole and the LFO increment use the
    // rate clamped to [1, 192000], so 384000 Hz behaves as 192000 Hz.
    explicit ReferenceChorus (int sampleRate) : fs (static_cast<float> (sampleRate))
    {
        const auto clamped = static_cast<float> (std::min (std::max (1, sampleRate), 192000));
        pole = std::exp (-10.0f / clamped);
        oneMinusPole = 1.0f - pole;
        invRate = 1.0f / clamped;
        left.setup (sampleRate);
        right.setup (sampleRate);
    }

    float smooth (float previous, float target) const { return pole * previous + oneMinusPole * target; }

    void run (const ChorusSettings& s, const float* input, float* outLeft, float* outRight, size_t count)
    {
        const float base = 0.001f * s.baseDelay, top = 0.001f * (s.baseDelay + s.depth), inversion = s.phase / 180.0f;
        for (size_t i = 0; i < count; ++i)
        {
            const float x = input[i];
            // The order matters for bit-exactness: the LFO advances by the rate from before this
            // sample's smoothing step, a lag of one sample.
            fade = smooth (fade, 1.0f);
            leftBase = smooth (leftBase, base);
            leftTop = smooth (leftTop, top);
            const float previousRate = rate;
            rate = smooth (rate, s.rate);
            const float advanced = lfoPhase + previousRate * invRate;
            // Subtracting the floor keeps the phase in [0, 1), including a rate that would push it
            // past 1.
            lfoPhase = advanced - std::floor (advanced);
            // This is a triangle from 0 to 1 and back: phase 0 gives 0, phase 0.5 gives 1.
            const float lfo = 1.0f - std::abs (2.0f * lfoPhase - 1.0f);
            // The line takes 512 over the delay in samples. For example, 1.54 ms at 44100 Hz with
            // lfo = 0 gives 512 / 67.9 ≈ 7.54.
            const float wetLeft = left.process (x, 512.0f / ((leftBase + (leftTop - leftBase) * lfo) * fs));
            // Because fade starts at 0, the first sample is mostly dry. It reaches the full wet
            // mix of wet + 0.83 × x only as fade approaches 1.
            outLeft[i] = (wetLeft + 0.83f * x) * fade + (1.0f - fade) * x;

            rightBase = smooth (rightBase, base);
            rightTop = smooth (rightTop, top);
            // The inversion j glides toward phase / 180. At j = 0 the right LFO is lfo, and at j =
            // 1 it is 1 − lfo, opposite to the left.
            j = smooth (j, inversion);
            const float lfoRight = (1.0f - j) * lfo + (1.0f - lfo) * j;
            const float wetRight = right.process (x, 512.0f / ((rightBase + (rightTop - rightBase) * lfoRight) * fs));
            outRight[i] = (wetRight + 0.83f * x) * fade + (1.0f - fade) * x;
        }
    }

    float fs, pole, oneMinusPole, invRate;
    float fade = 0, leftBase = 0, leftTop = 0, rate = 0, lfoPhase = 0, rightBase = 0, rightTop = 0, j = 0;
    BbdLine left, right;
};
} // namespace

TEST (FaustChorus, ComputeMatchesTheSampleBySampleAlgorithmBitForBit)
{
    constexpr ChorusSettings typeTwo { 0.863f, 3.61f, 1.54f, 180.0f };
    constexpr size_t n = 9000;

    struct Case { int rate; std::vector<int> blocks; };
    // Each case cycles through its block sizes, including 1 and odd sizes, so blocks end anywhere
    // relative to the 512-sample internal chunks and the type switches.
    const Case cases[] = { { 48000, { 256 } }, { 44100, { 1, 37, 64, 65, 1000 } }, { 8000, { 512, 3 } },
                           { 22050, { 129, 256, 7 } }, { 384000, { 4096 } } };

    for (const int width : runnableBlockLoopWidths())
    for (const auto& c : cases)
    {
        // Holds the chosen loop width for this iteration only.
        const ScopedBlockLoopWidth blockLoops (width);
        auto chorus = preparedChorus (c.rate, typeOne);
        ReferenceChorus reference (c.rate);
        const auto input = noise (n, 21, 0.5f);
        std::vector<float> expectedLeft (n), expectedRight (n);

        // In place, as the processor runs it; the type changes at block edges.
        std::vector<float> left (input), right (n);
        size_t start = 0;
        for (size_t b = 0; start < n; ++b)
        {
            // The type is chosen by block start, so each change lands on the first block edge at
            // or after samples 3000 and 6000, and the reference sees the same edges.
            const auto& type = start < 3000 ? typeOne : start < 6000 ? typeOnePlusTwo : typeTwo;
            apply (*chorus, type);
            const auto count = std::min (static_cast<size_t> (c.blocks[b % c.blocks.size()]), n - start);
            float* in[] = { left.data() + start };
            // The input and the left output alias, so compute must read each sample before
            // overwriting it.
            float* outs[] = { left.data() + start, right.data() + start };
            chorus->compute (static_cast<int> (count), in, outs);
            // The reference reads the untouched input copy, because left has already been
            // overwritten.
            reference.run (type, input.data() + start, expectedLeft.data() + start, expectedRight.data() + start, count);
            start += count;
        }

        EXPECT_EQ (bitPatterns (left), bitPatterns (expectedLeft)) << c.rate << " Hz, width " << width;
        EXPECT_EQ (bitPatterns (right), bitPatterns (expectedRight)) << c.rate << " Hz, width " << width;
    }
}
