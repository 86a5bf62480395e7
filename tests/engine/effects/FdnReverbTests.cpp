/*
 * Tests of quor::FdnReverb that check its prepared state through FdnReverbProbe against values
 * recomputed here, and check its output. The recomputed state covers line lengths, loss-filter
 * coefficients, pre-delay and tap gains. The output checks cover the setters' dirty flag, reset,
 * fully silent gains, decay time fitted from impulse responses, the sine approximation, and the
 * swept all-passes against a double-precision recurrence. A final check requires block processing
 * to match per-sample processing bit for bit. Most tests build a fresh reverb, call setters before
 * prepare so the prepared state reflects them, and then probe or process.
 */
#include "tests/engine/effects/EffectProbes.h"
#include "tests/engine/effects/BlockLoopWidths.h"
#include "engine/effects/FixedReverbSettings.h"
#include "tests/engine/effects/TestNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
using quor::FdnReverb;

void prepare (FdnReverb& reverb, double sampleRate)
{
    // Every test prepares with the same block size and channel count, so only the sample rate
    // differs between cases.
    reverb.prepare ({ sampleRate, 512, 1 });
}

// The reverb's state carries over between calls, so the result is an impulse response only for a
// freshly prepared or reset reverb.
std::vector<float> impulseResponse (FdnReverb& reverb, size_t length)
{
    std::vector<float> out;
    out.reserve (length);
    for (size_t n = 0; n < length; ++n)
        out.push_back (reverb.process (n == 0 ? 1.0f : 0.0f).wet);
    return out;
}

// Compares exactly, so even a denormal-sized sample counts; returns -1 when the vector is empty or
// all zero.
int firstNonZero (const std::vector<float>& v)
{
    for (size_t n = 0; n < v.size(); ++n)
        if (v[n] != 0.0f)
            return static_cast<int> (n);
    return -1;
}

// Decay time for 60 dB from the Schroeder integral of the response, by a
// straight-line fit of its level between -5 and -35 dB.
double measuredDecayTime (const std::vector<float>& response, double sampleRate)
{
    // energy[n] holds the sum of squares from n to the end (backward Schroeder integration); the
    // extra trailing zero seeds the recursion.
    std::vector<double> energy (response.size() + 1, 0.0);
    // The n-- > 0 form counts from size-1 down to 0 without unsigned wrap-around.
    for (size_t n = response.size(); n-- > 0;)
        energy[n] = energy[n + 1] + static_cast<double> (response[n]) * response[n];

    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (size_t n = 0; n < response.size(); ++n)
    {
        const double level = 10.0 * std::log10 (energy[n] / energy[0]);
        // The fit covers only the span from -5 to -35 dB: it skips the early part and stops at the
        // first sample below -35.
        if (level > -5.0)
            continue;
        if (level < -35.0)
            break;
        const auto x = static_cast<double> (n);
        sx += x;
        sy += level;
        sxx += x * x;
        sxy += x * level;
        ++count;
    }

    // Least-squares slope of level against sample index: a fall of 30 dB over 22050 samples gives
    // a slope of -30/22050 dB per sample, so -60/slope is 44100 samples, which is 1 s at 44.1 kHz.
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);  // dB per sample
    return -60.0 / slope / sampleRate;
}
} // namespace

// The expected lengths are fixed per rate, so any change to the nominal lengths or the prime
// search shows up here.
TEST (FdnReverb, LineLengthsAreTheNextPrimesOfTheNominalLengths)
{
    struct Case { double rate; int lengths[12]; };
    const Case cases[] = {
        { 44100.0, { 607, 937, 1213, 1523, 1861, 2179, 2521, 2887, 3259, 3671, 4091, 4547 } },
        { 48000.0, { 659, 1013, 1321, 1657, 2011, 2371, 2741, 3137, 3547, 3989, 4451, 4951 } },
    };

    for (const auto& c : cases)
    {
        FdnReverb reverb;
        prepare (reverb, c.rate);
        const FdnReverbProbe probe (reverb);
        for (int i = 0; i < 12; ++i)
        {
            EXPECT_EQ (probe.lineDelay (i), c.lengths[i]) << c.rate << " Hz, line " << i + 1;
            // Each line's buffer is 200 samples longer than its delay.
            EXPECT_EQ (probe.lineSize (i), static_cast<size_t> (c.lengths[i] + 200));
        }
    }
}

// Recomputes the one-pole loss filter b0 / (1 + a1 z^-1) for each line and damping; damping 0
// makes highDecay equal the decay time, so g is 1, q is 0 and the filter is flat.
TEST (FdnReverb, LossFiltersGiveTheGainPerPassForTheDecayTime)
{
    constexpr double fs = 44100.0;

    struct Case { float damping; };
    for (const auto& c : { Case { 0.0f }, Case { 0.4f }, Case { 50.0f } })
    {
        FdnReverb reverb;
        reverb.setDecayTime (2.5f);
        reverb.setDamping (c.damping);
        prepare (reverb, fs);
        const FdnReverbProbe probe (reverb);

        for (int i = 0; i < 12; ++i)
        {
            // 10^(e/T) is the gain per pass that adds up to -60 dB over T seconds: each pass of d
            // samples contributes 20·e/T dB, and fs·T/d passes fit in T.
            const double e = -3.0 * probe.lineDelay (i) / fs;
            const double f = std::pow (10.0, e / 2.5);
            // Damping shortens the high-frequency decay: at damping 50 it is (1 - 0.45)·2.5 =
            // 1.375 s.
            const double highDecay = (1.0 - c.damping * 0.009) * 2.5;
            // g is the Nyquist gain relative to DC, clamped to [0.001, 1].
            const double g = std::clamp (std::pow (10.0, e / highDecay) / f, 0.001, 1.0);
            // q = (1-g)/(1+g) makes the Nyquist gain (1-q)f/(1+q) equal g·f; the clamp keeps the
            // pole at most 0.99.
            const double q = std::clamp ((1.0 - g) / (1.0 + g), 0.0, 0.99);

            EXPECT_NEAR (probe.lossB0 (i), (1.0 - q) * f, 1e-6) << "damping " << c.damping << ", line " << i + 1;
            EXPECT_EQ (probe.lossB1 (i), 0.0f);
            EXPECT_NEAR (probe.lossA1 (i), -q, 1e-6);

            // Gain at DC is the gain per pass, at Nyquist G times it.
            const double dc = probe.lossB0 (i) / (1.0 + probe.lossA1 (i));
            // With a1 = -q, the DC gain (1-q)f/(1-q) reduces to f.
            EXPECT_NEAR (dc, f, 1e-5);
            if (c.damping == 0.4f)
            {
                EXPECT_GT (g, 0.998) << "damping 0.4 leaves the loss filters nearly flat";
            }
        }
    }

    // The first line (607 samples) at 2.5 s.
    FdnReverb reverb;
    reverb.setDecayTime (2.5f);
    prepare (reverb, fs);
    // 10^(-3·607/44100/2.5) ≈ 0.9627, which pins the formula to an absolute number rather than
    // only to the recomputation above.
    EXPECT_NEAR (FdnReverbProbe (reverb).lossB0 (0), 0.9627, 5e-5);
}

TEST (FdnReverb, PreDelayFollowsTheDecayTime)
{
    constexpr double fs = 44100.0;
    struct Case { float decay; int preDelaySamples; };
    for (const auto& c : { Case { 0.1f, 87 }, Case { 10.0f, 440 }, Case { 2.5f, 0 } })
    {
        // Maps decay 0.1 to 10 s linearly onto 2 to 10 ms; for 2.5 s this gives about 3.94 ms,
        // which is round(173.7) - 1 = 173 samples.
        const double ms = (c.decay - 0.1) * 8.0 / 9.9 + 2.0;
        const int expected = static_cast<int> (std::round (ms * 0.001 * fs)) - 1;
        // A zero marks a case with no hand-worked sample count, checked only against the formula.
        if (c.preDelaySamples != 0)
        {
            EXPECT_EQ (expected, c.preDelaySamples);  // 2 ms at 0.1 s, 10 ms at 10 s
        }

        FdnReverb reverb;
        reverb.setDecayTime (c.decay);
        // Zero depth keeps the read positions fixed, so the first echo falls on an exact sample.
        reverb.setModDepth (0.0f);
        prepare (reverb, fs);
        EXPECT_EQ (FdnReverbProbe (reverb).preDelaySamples(), expected) << c.decay;

        // Without modulation the first echo leaves the shortest line (607 samples)
        // and then waits for the pre-delay.
        EXPECT_EQ (firstNonZero (impulseResponse (reverb, 2000)), 607 + expected) << c.decay;
    }
}

// Each line's two tap gains keep their squares summing to (wet/12)^2, and width sets the share in
// column 0: at wet 0.6 and width 0 both columns get 0.05·√0.5 ≈ 0.0354.
TEST (FdnReverb, TapGainsSpreadTheLinesByWidth)
{
    struct Case { float width; double even; double odd; };
    // Width 1 puts even lines entirely in column 0 and odd lines in column 1, and width -1 swaps
    // them.
    for (const auto& c : { Case { 0.0f, std::sqrt (0.5), std::sqrt (0.5) }, Case { 1.0f, 1.0, 0.0 }, Case { -1.0f, 0.0, 1.0 } })
    {
        FdnReverb reverb;
        reverb.setWetLevel (0.6f);
        reverb.setWidth (c.width);
        prepare (reverb, 48000.0);
        const FdnReverbProbe probe (reverb);

        for (int i = 0; i < 12; ++i)
        {
            const double column0 = (i % 2 == 0 ? c.even : c.odd) * 0.6 / 12.0;
            // max guards against a tiny negative difference from rounding when column 0 takes the
            // whole gain.
            const double column1 = std::sqrt (std::max (0.0, 0.6 / 12.0 * 0.6 / 12.0 - column0 * column0));
            EXPECT_NEAR (probe.tapGain (i, 0), column0, 1e-7) << "width " << c.width << ", line " << i + 1;
            EXPECT_NEAR (probe.tapGain (i, 1), column1, 1e-7);
        }
    }
}

TEST (FdnReverb, SettersMarkDirtyOnlyForANewFiniteValue)
{
    using Setter = void (FdnReverb::*) (float);
    // Pairs each setter with the atomic it stores into, through member pointers, so one loop
    // covers every setting.
    struct Case { Setter set; std::atomic<float> FdnReverb::*setting; };
    const Case cases[] = {
        { &FdnReverb::setDryLevel, &FdnReverb::dryLevel }, { &FdnReverb::setWetLevel, &FdnReverb::wetLevel },
        { &FdnReverb::setDecayTime, &FdnReverb::decayTime }, { &FdnReverb::setDamping, &FdnReverb::damping },
        { &FdnReverb::setInputGainDb, &FdnReverb::inputGainDb }, { &FdnReverb::setOutputGainDb, &FdnReverb::outputGainDb },
        { &FdnReverb::setModRate, &FdnReverb::modRate }, { &FdnReverb::setModDepth, &FdnReverb::modDepth },
        { &FdnReverb::setLowCut, &FdnReverb::lowCutHz }, { &FdnReverb::setHighCut, &FdnReverb::highCutHz },
        { &FdnReverb::setDiffuserModulation, &FdnReverb::diffuserModulation }, { &FdnReverb::setWidth, &FdnReverb::width },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        FdnReverb reverb;
        prepare (reverb, 44100.0);
        // A freshly prepared reverb starts clean, so any later dirty flag comes from the setter
        // call.
        ASSERT_FALSE (reverb.dirty.load());

        // Setting the value already stored must not mark dirty, and NaN must be rejected without
        // touching the stored value.
        const float stored = (reverb.*c.setting).load();
        (reverb.*c.set) (stored);
        EXPECT_FALSE (reverb.dirty.load()) << "setting " << i;

        (reverb.*c.set) (std::numeric_limits<float>::quiet_NaN());
        EXPECT_FALSE (reverb.dirty.load()) << "setting " << i;
        EXPECT_EQ ((reverb.*c.setting).load(), stored);

        (reverb.*c.set) (stored + 0.25f);
        EXPECT_TRUE (reverb.dirty.load()) << "setting " << i;
        EXPECT_EQ ((reverb.*c.setting).load(), stored + 0.25f);

        const float silence = 0.0f;
        float wet = 0.0f;
        // A single-sample block is enough to recompute from the dirty settings.
        reverb.processBlock (&silence, &wet, 1);
        EXPECT_FALSE (reverb.dirty.load()) << "processing recomputes and clears the flag";
    }
}

TEST (FdnReverb, ResetLeavesSilenceForSilentInput)
{
    FdnReverb reverb;
    applyFixedReverbSettings (reverb);
    reverb.setDecayTime (5.0f);
    prepare (reverb, 44100.0);

    // One second of seeded noise at a 5 s decay fills the whole network before reset.
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    float tail = 0.0f;
    for (int n = 0; n < 44100; ++n)
        tail = std::max (tail, std::abs (reverb.process (dist (rng)).wet));
    // Makes sure the reverb was excited, so the zeros after reset mean something.
    ASSERT_GT (tail, 0.01f);

    reverb.reset();
    // Exact zeros for two seconds: any state left behind after reset would show up even at a tiny
    // level.
    for (int n = 0; n < 2 * 44100; ++n)
        ASSERT_EQ (reverb.process (0.0f).wet, 0.0f) << "sample " << n;
}

TEST (FdnReverb, GainsAtOrBelowMinusOneHundredDecibelsAreSilent)
{
    FdnReverb reverb;
    // Both gains lie at or below -100 dB, so every output field, the dry gain included, must be
    // exactly zero from the first sample on.
    reverb.setInputGainDb (-100.0f);
    reverb.setOutputGainDb (-120.0f);
    prepare (reverb, 44100.0);

    for (int n = 0; n < 3000; ++n)
    {
        const auto out = reverb.process (n == 0 ? 1.0f : 0.3f);
        ASSERT_EQ (out.wet, 0.0f);
        ASSERT_EQ (out.dryGain, 0.0f);
        ASSERT_EQ (out.outputGain, 0.0f);
    }
}

TEST (FdnReverb, LevelFallsSixtyDecibelsInTheDecayTime)
{
    constexpr double fs = 44100.0;
    for (float decay : { 1.0f, 2.5f, 6.0f })
    {
        FdnReverb reverb;
        applyFixedReverbSettings (reverb);
        reverb.setDecayTime (decay);
        prepare (reverb, fs);

        // 2T + 0.5 seconds of response, 5.5 s for T = 2.5, gives the fit its full range down to
        // -35 dB; the tolerance is 20 % of T.
        const auto response = impulseResponse (reverb, static_cast<size_t> ((2.0 * decay + 0.5) * fs));
        EXPECT_NEAR (measuredDecayTime (response, fs), decay, 0.2 * decay) << "decay " << decay;
    }
}

TEST (FdnReverb, FastSineFollowsTheSine)
{
    // fastSineOf takes cycles rather than radians; the range spans four periods, negative inputs
    // included.
    for (float x = -2.0f; x <= 2.0f; x += 0.01f)
        EXPECT_NEAR (quor::fastSineOf (x), std::sin (2.0 * juce::MathConstants<double>::pi * x), 0.0011) << x;
}

// The reverb's swept all-passes (its four input diffusers, each set up on its
// own) one sample at a time, against their defining recurrence computed here
// in double precision: read at writePos - ((0.3 s1 + 0.7 s0) depth + delay) by
// Catmull-Rom, v = g d + x, y = d - g v. Without depth the read is at the delay.
TEST (FdnReverb, SweptAllpassesFollowTheirRecurrence)
{
    constexpr int size = 64;
    constexpr double rate = 1000.0;
    struct Lane { double delay, lfoRate, g; };
    constexpr Lane lanes[] { { 9.25, 7.0, 0.6 }, { 5.5, 3.0, -0.4 }, { 13.0, 11.0, 0.6 }, { 20.75, 0.5, 0.3 } };

    struct Recurrence
    {
        // Parabolic approximation of sin(2πx) in cycles, refined once: x = 0.25 gives t = -0.5, p
        // = 1, and so exactly 1.
        static double sine (double x)
        {
            x -= std::floor (x);
            const double t = 2.0 * x - 1.0, p = (1.0 - std::abs (t)) * (-4.0 * t);
            return 0.225 * (p * std::abs (p) - p) + p;
        }

        // Wraps any index, negative ones included, into the ring: -1 becomes 63.
        double at (int i) const { return buffer[(size_t) ((i % size + size) % size)]; }

        double tick (double x, const Lane& lane, double depth)
        {
            // The 1.23·phase argument is not wrapped here; sine wraps it.
            const double sweep = 0.3 * sine (1.23 * phase) + 0.7 * sine (phase);
            phase += lane.lfoRate / rate;
            if (phase >= 1.0) phase -= 1.0;

            // Position behind the write slot; one addition of size is enough, since sweep·depth +
            // delay stays well under 64.
            double r = writePos - (sweep * depth + lane.delay);
            if (r < 0.0) r += size;
            const int i = (int) r;
            const double f = r - i;
            const double ym = at (i - 1), y0 = at (i), y1 = at (i + 1), y2 = at (i + 2);
            // Catmull-Rom cubic through ym, y0, y1 and y2, evaluated at fraction f past y0.
            const double c1 = 0.5 * (y1 - ym), c2 = ym - 2.5 * y0 + 2.0 * y1 - 0.5 * y2, c3 = 1.5 * (y0 - y1) + 0.5 * (y2 - ym);
            const double d = ((c3 * f + c2) * f + c1) * f + y0;
            // Reading before writing measures the delay from the slot about to be written.
            const double v = lane.g * d + x;
            buffer[(size_t) writePos] = v;
            writePos = (writePos + 1) % size;
            return d - lane.g * v;
        }

        std::vector<double> buffer = std::vector<double> (size, 0.0);
        double phase = 0.0;
        int writePos = 0;
    };

    // Depth 0 checks the read at the bare delay, without any sweep.
    for (const double depth : { 2.5, 0.0 })
    {
        FdnReverb reverb;
        // Configures the reverb's diffusers directly with their own rate and 64-sample buffer,
        // matching the recurrence's size and rate.
        auto& allpasses = FdnReverbProbe::inputDiffusers (reverb);
        allpasses.prepare ((float) rate, size);
        for (size_t i = 0; i < std::size (lanes); ++i)
        {
            allpasses.delay[i] = (float) lanes[i].delay;
            allpasses.depth[i] = (float) depth;
            allpasses.lfoRate[i] = (float) lanes[i].lfoRate;
            allpasses.feedback[i] = (float) lanes[i].g;
        }

        Recurrence expected[std::size (lanes)];
        std::mt19937 noise (7);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        // 200 samples of noise, then 200 of silence, so the ringing after the input stops is
        // checked too.
        for (int n = 0; n < 400; ++n)
        {
            const float x = n < 200 ? uniform (noise) : 0.0f;
            float delayed[std::size (lanes)];
            // All lanes read before any is fed, mirroring the read and feed halves of a tick.
            allpasses.read (delayed);
            for (size_t i = 0; i < std::size (lanes); ++i)
                ASSERT_NEAR (allpasses.feed (i, delayed[i], x), expected[i].tick (x, lanes[i], depth), 1e-4)
                    << "all-pass " << i + 1 << ", depth " << depth << ", sample " << n;
        }
    }
}

namespace
{
// setup runs on both instances after prepare; change runs on both at the same sample, the
// midpoint.
struct BlockCase
{
    const char* name;
    double sampleRate;
    void (*setup) (FdnReverb&);
    void (*change) (FdnReverb&);  // between the first and second half
};

// The five cases vary sample rate, diffuser and line modulation, and settings changed in
// mid-stream.
const BlockCase blockCases[] {
    { "product settings", 48000.0, [] (FdnReverb& r) { applyFixedReverbSettings (r); r.setDecayTime (2.5f); },
      [] (FdnReverb& r) { r.setDecayTime (0.4f); } },
    { "modulated diffusers", 44100.0, [] (FdnReverb& r) { r.setDiffuserModulation (1.0f); r.setDamping (40.0f); },
      [] (FdnReverb& r) { r.setDiffuserModulation (0.0f); r.setWidth (-0.3f); } },
    // Short delays at a low rate, so chunks are shorter than the longest block.
    { "low sample rate", 8000.0, [] (FdnReverb& r) { r.setDiffuserModulation (0.7f); },
      [] (FdnReverb& r) { r.setModDepth (3.0f); } },
    { "high sample rate", 192000.0, [] (FdnReverb& r) { applyFixedReverbSettings (r); r.setDiffuserModulation (0.3f); },
      [] (FdnReverb& r) { r.setDecayTime (8.0f); r.setHighCut (30000.0f); } },
    // Reads that sweep almost through the line: only a few samples per chunk,
    // then none (a sample at a time).
    { "deep line modulation", 44100.0, [] (FdnReverb& r) { r.setModDepth (190.0f); r.setModRate (40.0f); },
      [] (FdnReverb& r) { r.setModDepth (500.0f); } },
};

// Varying block lengths, so that chunk edges fall anywhere.
constexpr int blockPattern[] { 1, 64, 65, 37, 256, 2, 1000, 63 };
} // namespace

// On each lane width this processor runs.
TEST (FdnReverb, BlockProcessingEqualsSampleBySampleProcessing)
{
    // Both paths run under the same denormal mode, so their bits can be compared.
    const juce::ScopedNoDenormals noDenormals;
    for (const int width : runnableBlockLoopWidths<FdnReverb>())
    for (const auto& c : blockCases)
    {
        SCOPED_TRACE (testing::Message() << c.name << ", lanes " << width);
        // The loop width is forced for this case's scope, and each width the helper reports gets
        // its own pass.
        const ScopedBlockLoopWidth<FdnReverb> blockLanes (width);
        FdnReverb bySample, byBlock;
        for (auto* r : { &bySample, &byBlock })
        {
            prepare (*r, c.sampleRate);
            c.setup (*r);
        }

        // 6000 samples of seeded noise at amplitude 0.7, with silence from 3500 on.
        auto input = noise (6000, 3, 0.7f);
        std::fill (input.begin() + 3500, input.end(), 0.0f);  // the tail as well
        std::vector<float> expected, actual (input.size());
        for (size_t n = 0; n < input.size(); ++n)
        {
            // The per-sample path applies the change just before sample 3000.
            if (n == input.size() / 2)
                c.change (bySample);
            expected.push_back (bySample.process (input[n]).wet);
        }

        size_t start = 0;
        for (size_t block = 0; start < input.size(); ++block)
        {
            // Block lengths cycle through the pattern; before the midpoint a block is cut at 3000,
            // so the change lands on the same sample: two cycles reach 2976, then 1 and a 64 cut
            // to 23 reach 3000.
            auto length = std::min (static_cast<size_t> (blockPattern[block % std::size (blockPattern)]), input.size() - start);
            if (start < input.size() / 2)
                length = std::min (length, input.size() / 2 - start);
            else if (start == input.size() / 2)
                c.change (byBlock);
            byBlock.processBlock (input.data() + start, actual.data() + start, static_cast<int> (length));
            start += length;
        }

        // The tail at sample 5000 must be nonzero, so the comparison is not between two silences.
        ASSERT_GT (std::abs (expected[5000]), 0.0f);
        // Bit patterns separate -0 from +0 and compare NaNs, which float equality would not.
        for (size_t n = 0; n < input.size(); ++n)
            ASSERT_EQ (std::bit_cast<std::uint32_t> (actual[n]), std::bit_cast<std::uint32_t> (expected[n])) << "sample " << n;

        // Both leave the same ramps behind.
        const auto a = bySample.process (0.0f), b = byBlock.process (0.0f);
        // One more sample from each shows the gain ramps ended in the same state.
        EXPECT_EQ (a.dryGain, b.dryGain);
        EXPECT_EQ (a.outputGain, b.outputGain);
        EXPECT_EQ (a.wet, b.wet);
    }
}

TEST (FdnReverb, BlockProcessingBeforePrepareIsSilent)
{
    FdnReverb reverb;
    // Filling the output with 5.0 first proves processBlock wrote zeros rather than leaving the
    // buffer alone.
    std::vector<float> input (100, 1.0f), wet (100, 5.0f);
    reverb.processBlock (input.data(), wet.data(), 100);
    EXPECT_TRUE (std::all_of (wet.begin(), wet.end(), [] (float x) { return x == 0.0f; }));
}
