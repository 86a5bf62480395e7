/*
 * Checks the delay line and its filter coefficients against filter tables typed independently, and
 * the block paths against per-sample process. The first tests rebuild pole steps, direct gain and
 * gain rows from residues and poles, and derive an impulse response by hand. Later tests cover a
 * stopped clock, clear, ratios past the limit or NaN, and the coefficient cache that lines share.
 * The block tests feed the same input through process and through processBlock or processPair,
 * over many clock-ratio sequences, block lengths and every kernel width this processor runs, and
 * demand identical bits in both output and the state left behind.
 */
#include "engine/effects/BbdLine.h"

#include "tests/engine/effects/BlockLoopWidths.h"
#include "tests/engine/effects/FloatBits.h"
#include "tests/engine/effects/TestNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace
{
using cdouble = std::complex<double>;

// The published filter model, typed again here so the tests do not read the code's tables.
struct FilterTable
{
    // Continuous-time values: dividing a pole by the sample rate gives its per-sample exponent.
    // Entries 1 and 2, and entries 3 and 4, are conjugate pairs, so imaginary parts cancel in the
    // real sums.
    cdouble residues[5];
    cdouble poles[5];
};

const FilterTable inputTable {
    { { 251589, 0 }, { -130428, -4165 }, { -130428, 4165 }, { 4634, -22873 }, { 4634, 22873 } },
    { { -46580, 0 }, { -55482, 25082 }, { -55482, -25082 }, { -26292, -59437 }, { -26292, 59437 } }
};

const FilterTable outputTable {
    { { 5092, 0 }, { 11256, -99566 }, { 11256, 99566 }, { -13802, -24606 }, { -13802, 24606 } },
    { { -176261, 0 }, { -51468, 21437 }, { -51468, -21437 }, { -26276, -59699 }, { -26276, 59699 } }
};

// Residue over fs, times the pole's per-sample step raised to d. At d = 0 this is residue / fs; at
// d = 1 it has decayed by one full step.
cdouble inputGain (const FilterTable& t, int k, double fs, double d)
{
    return t.residues[k] / fs * std::pow (std::exp (t.poles[k] / fs), d);
}

// Residue over pole, times the step raised to 1 - d. This is the mirror of the input gain: the
// full residue / pole at d = 1 and one step less at d = 0.
cdouble outputGain (const FilterTable& t, int k, double fs, double d)
{
    return t.residues[k] / t.poles[k] * std::pow (std::exp (t.poles[k] / fs), 1.0 - d);
}

// Minus the summed real parts of residue / pole. The conjugate pairs make the imaginary parts
// cancel, so taking the real part loses nothing.
double directGain (const FilterTable& t)
{
    double sum = 0.0;
    for (int k = 0; k < 5; ++k)
        sum += (t.residues[k] / t.poles[k]).real();
    return -sum;
}

// One fixed clock ratio for every sample. The line keeps its state between calls, so successive
// runs continue the same signal.
std::vector<float> run (BbdLine& line, const std::vector<float>& input, float ratio)
{
    std::vector<float> out;
    out.reserve (input.size());
    for (auto x : input)
        out.push_back (line.process (x, ratio));
    return out;
}
} // namespace

// Row i must be sampled at d = i / 127, so row 0 is d = 0 and row 127 is d = 1. The gain tolerance
// scales with |want| because gains range over many orders of magnitude.
TEST (BbdFilterCoefs, PoleStepsDirectGainAndRowsFollowResiduesAndPoles)
{
    constexpr double fs = 48000.0;

    struct Case { const BbdFilterPoles& filter; const FilterTable& table; bool isInput; };
    for (const auto& c : { Case { bbdInputFilterPoles, inputTable, true }, Case { bbdOutputFilterPoles, outputTable, false } })
    {
        const BbdFilterCoefs coefs (fs, c.filter);
        ASSERT_EQ (coefs.order, 5);
        ASSERT_EQ (coefs.steps, 128);

        EXPECT_NEAR (coefs.directGain, directGain (c.table), 1e-12);

        for (int k = 0; k < 5; ++k)
        {
            const auto expected = std::exp (c.table.poles[k] / fs);
            // Every pole here has a negative real part, so each expected step has magnitude below
            // one.
            EXPECT_NEAR (std::abs (coefs.poleSteps[static_cast<size_t> (k)] - expected), 0.0, 1e-14) << "pole " << k;

            for (int row : { 0, 1, 63, 100, 127 })
            {
                const double d = row / 127.0;
                const auto want = c.isInput ? inputGain (c.table, k, fs, d) : outputGain (c.table, k, fs, d);
                EXPECT_NEAR (std::abs (coefs.gain (row, k) - want), 0.0, 1e-12 * std::abs (want)) << "row " << row << " pole " << k;
            }
        }
    }
}

// 128 hand-set rows of i * i are followed by a sentinel row of 1e30. Interpolating at any d below
// 1 must blend rows 126 and 127 and never reach the sentinel.
TEST (BbdFilterCoefs, InterpolationJustBelowOneUsesTheLastTwoRows)
{
    // Row i holds i * i; a row past the last one would hold a huge value.
    BbdFilterCoefs coefs;
    coefs.order = 1;
    coefs.steps = 128;
    for (int i = 0; i < 128; ++i)
        coefs.gains.emplace_back (static_cast<double> (i * i), 0.0);
    coefs.gains.emplace_back (1e30, 0.0);

    struct Case { double d; int row0; };
    const Case cases[] = { { std::nextafter (1.0, 0.0), 126 }, { 1.0 - 1e-6, 126 }, { 126.5 / 127.0, 126 },
                           { 0.0, 0 }, { 0.5, 63 }, { 64.25 / 127.0, 64 } };

    for (const auto& c : cases)
    {
        // 127 * d splits into row0 and fraction f. For example d = 0.5 gives 63.5, so row0 = 63
        // and f = 0.5, and the expected value is 0.5 x 3969 + 0.5 x 4096 = 4032.5.
        const double f = 127.0 * c.d - c.row0;
        const double expected = (1.0 - f) * c.row0 * c.row0 + f * (c.row0 + 1) * (c.row0 + 1);

        cdouble gain;
        coefs.interpolate (c.d, &gain);
        EXPECT_NEAR (gain.real(), expected, 1e-9) << "d = " << c.d;
        // Anything above 127 squared could only come from the sentinel row.
        EXPECT_LE (gain.real(), 127.0 * 127.0 + 1e-9);
    }
}

TEST (BbdLine, RatioTwoDelaysByTwoHundredFiftySixSamples)
{
    constexpr double fs = 44100.0;
    BbdLine line;
    line.setup (fs);

    std::vector<float> input (320, 0.0f);
    input[0] = 1.0f;
    const auto out = run (line, input, 2.0f);

    for (size_t n = 0; n < 256; ++n)
        ASSERT_EQ (out[n], 0.0f) << "sample " << n;

    // Each sample has an input tick at d = 0.5 (between rows 63 and 64) and an
    // output tick at d = 0. The bucket written in sample j >= 1 holds the input
    // filter's impulse response p^(j - 1) sampled by the interpolated gains; the
    // output adds H x bucket and every bucket step filtered by the output poles.
    const double h = directGain (outputTable);
    // Bucket 0 is zero, so the first step difference at j = 1 is the whole first bucket.
    std::vector<double> buckets (1, 0.0);
    for (int j = 1; j <= 60; ++j)
    {
        double b = 0.0;
        for (int k = 0; k < 5; ++k)
        {
            // 127 x 0.5 = 63.5, so the input tick blends rows 63 and 64 half and half.
            const auto g = 0.5 * (inputGain (inputTable, k, fs, 63.0 / 127.0) + inputGain (inputTable, k, fs, 64.0 / 127.0));
            b += (g * std::pow (std::exp (inputTable.poles[k] / fs), j - 1)).real();
        }
        buckets.push_back (b);
    }

    for (int j = 1; j <= 60; ++j)
    {
        // Sample 255 + j carries bucket j: sample 256 is the first nonzero output and holds bucket
        // 1.
        double y = h * buckets[static_cast<size_t> (j)];
        for (int k = 0; k < 5; ++k)
        {
            const auto p = std::exp (outputTable.poles[k] / fs);
            cdouble state {};
            for (int i = 1; i <= j; ++i)
                state = p * state + (buckets[static_cast<size_t> (i)] - buckets[static_cast<size_t> (i - 1)]) * outputGain (outputTable, k, fs, 0.0);
            y += state.real();
        }
        // The 0.01 floor keeps samples near zero from being held to a purely relative bound.
        EXPECT_NEAR (out[static_cast<size_t> (255 + j)], y, 1e-6 * (std::abs (y) + 0.01)) << "sample " << 255 + j;
    }
    // A zero here would mean the delay is longer than 256, even with every earlier sample passing.
    EXPECT_GT (std::abs (out[256]), 0.0f);
}

TEST (BbdLine, RatioZeroHoldsTheBucketsAndDecaysThroughTheOutputFilters)
{
    // All three lines get the same history. Two are then stopped with different inputs, and the
    // third keeps running.
    BbdLine paused, unpaused, pausedSilent;
    for (auto* line : { &paused, &unpaused, &pausedSilent })
        line->setup (44100.0);

    const auto history = noise (400, 1);
    run (paused, history, 2.0f);
    run (unpaused, history, 2.0f);
    run (pausedSilent, history, 2.0f);

    // While the clock stands, the input does not matter and the output settles
    // on the last bucket value through the output filters' decay.
    const auto held = run (paused, noise (200, 2), 0.0f);
    const auto heldSilent = run (pausedSilent, std::vector<float> (200, 0.0f), 0.0f);
    EXPECT_EQ (held, heldSilent);
    // The output still moves while stopped: it is the output filters' decay, not a frozen value.
    EXPECT_NE (held[0], held[199]);
    for (size_t n = 60; n < 200; ++n)
        EXPECT_NEAR (held[n], held[199], 1e-7f) << "sample " << n;

    // When it runs again, the buckets deliver the history they held.
    const std::vector<float> silence (250, 0.0f);
    const auto resumed = run (paused, silence, 2.0f);
    const auto continued = run (unpaused, silence, 2.0f);
    double energy = 0.0;
    for (size_t n = 60; n < 250; ++n)
    {
        EXPECT_NEAR (resumed[n], continued[n], 1e-6f) << "sample " << n;
        energy += continued[n] * continued[n];
    }
    // This energy check stops the comparison above from passing on two silent signals.
    EXPECT_GT (energy, 1.0);
}

// Exact zero after clear needs every bucket and every filter state cleared. Any leftover would
// reach the output through the direct gain or the output poles, whatever the ratio.
TEST (BbdLine, ClearFollowedBySilenceIsExactlySilent)
{
    BbdLine line;
    line.setup (48000.0);
    run (line, noise (2000, 3), 3.7f);
    line.clear();

    for (float ratio : { 3.7f, 7.5f, 0.0f, 1.3f, 40.0f })
        for (auto y : run (line, std::vector<float> (500, 0.0f), ratio))
            ASSERT_EQ (y, 0.0f) << "ratio " << ratio;
}

TEST (BbdLine, ClockRatiosAboveTheLimitRunAtTheLimit)
{
    const auto input = noise (600, 4);
    BbdLine reference;
    reference.setup (44100.0);
    const auto limited = run (reference, input, BbdLine::maxClockRatio);

    // Large, huge and infinite ratios must all clamp to maxClockRatio and give the same bits.
    for (float ratio : { 1000.0f, 1e30f, std::numeric_limits<float>::infinity() })
    {
        BbdLine line;
        line.setup (44100.0);
        EXPECT_EQ (run (line, input, ratio), limited) << "ratio " << ratio;
    }

    BbdLine line;
    line.setup (44100.0);
    // NaN is expected to run no tick at all, so the empty buckets keep the output at zero.
    for (auto y : run (line, input, std::numeric_limits<float>::quiet_NaN()))
        ASSERT_EQ (y, 0.0f) << "no tick: the buckets stay empty";
}

// The cache is global and outlives each test, so counts are taken relative to its size on entry.
// Each new rate adds two entries, one for the input filter and one for the output filter.
TEST (BbdFilterCache, LinesAtOneRateShareEntriesAndANewRateAddsThem)
{
    // Rates no other test uses, so the counts below are this test's own.
    constexpr double firstRate = 37913.0;
    constexpr double secondRate = 29011.0;

    const auto before = BbdFilterCache::size();

    BbdLine a, b, c;
    a.setup (firstRate);
    EXPECT_EQ (BbdFilterCache::size(), before + 2);

    b.setup (firstRate);
    EXPECT_EQ (BbdFilterCache::size(), before + 2);
    EXPECT_EQ (a.getInputCoefs(), b.getInputCoefs());
    EXPECT_EQ (a.getOutputCoefs(), b.getOutputCoefs());
    EXPECT_NE (a.getInputCoefs(), a.getOutputCoefs());

    c.setup (secondRate);
    EXPECT_EQ (BbdFilterCache::size(), before + 4);
    EXPECT_NE (c.getInputCoefs(), a.getInputCoefs());

    // get must find the existing entries and return the very pointers the lines hold, without
    // adding any.
    EXPECT_EQ (BbdFilterCache::get (static_cast<float> (firstRate), bbdInputFilterPoles), a.getInputCoefs());
    EXPECT_EQ (BbdFilterCache::get (static_cast<float> (firstRate), bbdOutputFilterPoles), a.getOutputCoefs());
    EXPECT_EQ (BbdFilterCache::size(), before + 4);
}

namespace
{
// Clock ratio sequences for comparing the block path with the per-sample definition.
std::vector<float> constantRatios (size_t n, float ratio) { return std::vector<float> (n, ratio); }

// As the chorus sweeps: 512 / (d x fs) with d on a triangle between two delays.
std::vector<float> sweptRatios (size_t n, double fs, double minDelay, double maxDelay, double rateHz)
{
    std::vector<float> ratios (n);
    for (size_t i = 0; i < n; ++i)
    {
        // The phase climbs 0 to 1 per LFO cycle, and lfo forms a triangle that peaks at 1 when
        // phase is 0.5.
        const double phase = std::fmod (rateHz * static_cast<double> (i) / fs, 1.0);
        const double lfo = 1.0 - std::abs (2.0 * phase - 1.0);
        // Ticks per sample for the current delay. At 48 kHz, 1.54 ms gives 512 / 73.92, about
        // 6.93, and 5.15 ms gives 512 / 247.2, about 2.07.
        ratios[i] = static_cast<float> (512.0 / ((minDelay + (maxDelay - minDelay) * lfo) * fs));
    }
    return ratios;
}

// The delay gliding up from zero with a 0.1 s time constant, as after a clear:
// the ratio starts infinite and falls through the limit.
std::vector<float> glideFromZero (size_t n, double fs, double delay)
{
    std::vector<float> ratios (n);
    // A one-pole smoother with a 0.1 s time constant. The first ratio is 512 / 0, positive
    // infinity, and it falls toward 512 / (delay x fs) as d nears delay.
    const double pole = std::exp (-10.0 / fs);
    double d = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        ratios[i] = static_cast<float> (512.0 / (d * fs));
        d = pole * d + (1.0 - pole) * delay;
    }
    return ratios;
}

// Ratios jumping anywhere, stalls and invalid values among them.
std::vector<float> scatteredRatios (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-2.0f, 70.0f);
    std::vector<float> ratios (n);
    for (size_t i = 0; i < n; ++i)
    {
        const auto pick = rng() % 16;
        // One pick in sixteen each gives 0, NaN and exactly 2. The rest are uniform in [-2, 70),
        // which covers negative ratios and large ones.
        ratios[i] = pick == 0 ? 0.0f : pick == 1 ? std::numeric_limits<float>::quiet_NaN() : pick == 2 ? 2.0f : dist (rng);
    }
    return ratios;
}

// The reference output: process one sample at a time, each with its own ratio.
std::vector<float> perSample (BbdLine& line, const std::vector<float>& input, const std::vector<float>& ratios)
{
    std::vector<float> out (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        out[i] = line.process (input[i], ratios[i]);
    return out;
}

// The block path over the sequence in blocks of the given lengths, cycled.
std::vector<float> inBlocks (BbdLine& line, const std::vector<float>& input, const std::vector<float>& ratios,
                             const std::vector<int>& lengths)
{
    std::vector<float> out (input.size());
    size_t start = 0;
    for (size_t b = 0; start < input.size(); ++b)
    {
        // Lengths cycle and the last block takes only what is left. For {63, 64, 65} over 3000
        // samples, 15 full rounds reach 2880, then 63 reaches 2943, and the final block holds 57
        // instead of 64.
        const auto n = std::min (static_cast<size_t> (lengths[b % lengths.size()]), input.size() - start);
        line.processBlock (input.data() + start, ratios.data() + start, out.data() + start, static_cast<int> (n));
        start += n;
    }
    return out;
}
} // namespace

TEST (BbdLine, BlockProcessingMatchesProcessBitForBit)
{
    constexpr double fs = 48000.0;
    constexpr size_t n = 3000;

    struct Case { const char* name; std::vector<float> ratios; };
    const Case cases[] = {
        { "stopped", constantRatios (n, 0.0f) },
        { "negative", constantRatios (n, -3.0f) },
        { "exactly two", constantRatios (n, 2.0f) },
        { "fractional", constantRatios (n, 3.7f) },
        { "below one", constantRatios (n, 0.45f) },
        { "at the limit", constantRatios (n, BbdLine::maxClockRatio) },
        { "above the limit", constantRatios (n, 1000.0f) },
        { "infinite", constantRatios (n, std::numeric_limits<float>::infinity()) },
        { "swept", sweptRatios (n, fs, 1.54e-3, 5.15e-3, 9.75) },
        { "swept at a low rate", sweptRatios (n, 8000.0, 1.54e-3, 5.15e-3, 13.0) },
        { "glide up from zero", glideFromZero (n, fs, 1.54e-3) },
        { "scattered", scatteredRatios (n, 11) },
    };

    // Block lengths of 1, lengths around 64, and 4096, which is longer than the input so that one
    // call covers it all.
    const std::vector<int> blockings[] = { { 1 }, { 37 }, { 63, 64, 65 }, { 1000 }, { 4096 }, { 256, 100, 1, 37, 512, 129 } };

    const auto input = noise (n, 12, 0.5f);
    for (const int width : runnableBlockLoopWidths())
    for (const auto& c : cases)
        for (const auto& lengths : blockings)
        {
            // Built inside the innermost loop, so the width is restored after every case and
            // blocking.
            const ScopedBlockLoopWidth blockLoops (width);
            BbdLine reference, block;
            reference.setup (fs);
            block.setup (fs);
            const auto expected = perSample (reference, input, c.ratios);
            const auto actual = inBlocks (block, input, c.ratios, lengths);
            // Compared as bit patterns, so even a different sign of zero or a rounding difference
            // in the last bit fails.
            ASSERT_EQ (bitPatterns (actual), bitPatterns (expected)) << c.name << ", first block " << lengths.front() << ", width " << width;

            // Both lines are left in the same state: they go on alike.
            const auto tail = noise (700, 13, 0.5f);
            const auto tailRatios = sweptRatios (700, fs, 1.54e-3, 5.15e-3, 40.0);
            // A different state left by the block path would show up here, even where the outputs
            // matched.
            ASSERT_EQ (bitPatterns (perSample (block, tail, tailRatios)), bitPatterns (perSample (reference, tail, tailRatios)))
                << c.name << ", first block " << lengths.front() << ", width " << width;
        }
}

TEST (BbdLine, BlockProcessingRunsInPlaceAndMixesWithProcess)
{
    constexpr double fs = 44100.0;
    const auto input = noise (2000, 14, 0.5f);
    const auto ratios = sweptRatios (2000, fs, 1.54e-3, 5.15e-3, 7.0);

    BbdLine reference, mixed;
    reference.setup (fs);
    mixed.setup (fs);
    const auto expected = perSample (reference, input, ratios);

    // Blocks in place, with single samples through the per-sample definition between them.
    auto buffer = input;
    // Indexes divisible by three go through process alone, and the others start a block of up to
    // 97. For example: 0 alone, then 1 to 97, 98 to 194, and 195 alone.
    for (size_t start = 0; start < buffer.size();)
    {
        if (start % 3 == 0)
        {
            buffer[start] = mixed.process (buffer[start], ratios[start]);
            ++start;
            continue;
        }
        const auto n = std::min<size_t> (97, buffer.size() - start);
        // Input and output point at the same memory, so each sample must be read before its slot
        // is overwritten.
        mixed.processBlock (buffer.data() + start, ratios.data() + start, buffer.data() + start, static_cast<int> (n));
        start += n;
    }
    EXPECT_EQ (bitPatterns (buffer), bitPatterns (expected));
}

TEST (BbdLine, PairProcessingMatchesEachLineOnItsOwn)
{
    constexpr double fs = 48000.0;
    constexpr size_t n = 2500;
    const auto input = noise (n, 15, 0.5f);
    const auto firstRatios = sweptRatios (n, fs, 1.54e-3, 5.15e-3, 30.0);
    const auto secondRatios = scatteredRatios (n, 16);

    // Fresh lines share their input filter; lines fed differently before do not.
    for (const int width : runnableBlockLoopWidths())
    for (const bool sameHistory : { true, false })
    {
        const ScopedBlockLoopWidth blockLoops (width);
        BbdLine firstReference, secondReference, first, second;
        for (auto* line : { &firstReference, &secondReference, &first, &second })
            line->setup (fs);
        // Here the second pair first runs 300 samples at ratio 3.1, so its input filter state
        // differs from the first pair's before the compared run.
        if (! sameHistory)
        {
            const auto history = noise (300, 17, 0.5f);
            const auto historyRatios = constantRatios (300, 3.1f);
            perSample (secondReference, history, historyRatios);
            perSample (second, history, historyRatios);
        }

        const auto expectedFirst = perSample (firstReference, input, firstRatios);
        const auto expectedSecond = perSample (secondReference, input, secondRatios);

        std::vector<float> outFirst (n), outSecond (n);
        for (size_t start = 0; start < n;)
        {
            const auto count = std::min<size_t> (start % 2 == 0 ? 200 : 41, n - start);
            // One input feeds both lines, and each line has its own ratio sequence and output.
            BbdLine::processPair (first, second, input.data() + start, firstRatios.data() + start, secondRatios.data() + start,
                                  outFirst.data() + start, outSecond.data() + start, static_cast<int> (count));
            start += count;
        }
        EXPECT_EQ (bitPatterns (outFirst), bitPatterns (expectedFirst)) << "same history " << sameHistory << ", width " << width;
        EXPECT_EQ (bitPatterns (outSecond), bitPatterns (expectedSecond)) << "same history " << sameHistory << ", width " << width;
    }
}

TEST (BbdLine, BlockProcessingWithoutSetupGivesSilence)
{
    BbdLine line;
    const auto input = noise (100, 18);
    // Prefilled with ones, so a block that left out untouched would fail the check.
    std::vector<float> out (100, 1.0f);
    line.processBlock (input.data(), constantRatios (100, 3.0f).data(), out.data(), 100);
    EXPECT_EQ (out, std::vector<float> (100, 0.0f));
}
