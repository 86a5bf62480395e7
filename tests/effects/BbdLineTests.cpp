/*
 * Tests the bucket-brigade delay line and its filter coefficients against the filter model typed
 * here, in which each filter is five complex residue and pole pairs. The helpers give, for pole k,
 * the expected input and output gain at a fraction d between rows, plus the filter's direct gain.
 * The tests check the coefficient tables, interpolation at the row edges, an impulse's delay and
 * shape, the hold at ratio zero, clearing, the ratio limit, and the sharing of cached coefficients
 * per sample rate.
 */
#include "engine/effects/BbdLine.h"

#include "tests/effects/TestNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
using cdouble = std::complex<double>;

// The published filter model, typed again here so the tests do not read the code's tables.
struct FilterTable
{
    cdouble residues[5];
    cdouble poles[5];
};

// Complex-conjugate pairs sit side by side, so sums over all five poles have no imaginary part.
const FilterTable inputTable {
    { { 251589, 0 }, { -130428, -4165 }, { -130428, 4165 }, { 4634, -22873 }, { 4634, 22873 } },
    { { -46580, 0 }, { -55482, 25082 }, { -55482, -25082 }, { -26292, -59437 }, { -26292, 59437 } }
};

const FilterTable outputTable {
    { { 5092, 0 }, { 11256, -99566 }, { 11256, 99566 }, { -13802, -24606 }, { -13802, 24606 } },
    { { -176261, 0 }, { -51468, 21437 }, { -51468, -21437 }, { -26276, -59699 }, { -26276, 59699 } }
};

// The residue divided by fs, scaled by the pole step e^(p/fs) raised to d; at d = 0 this is just
// residue / fs.
cdouble inputGain (const FilterTable& t, int k, double fs, double d)
{
    return t.residues[k] / fs * std::pow (std::exp (t.poles[k] / fs), d);
}

cdouble outputGain (const FilterTable& t, int k, double fs, double d)
{
    // The residue divided by the pole, scaled by the step raised to 1 - d, so at d = 0 the full
    // one-sample step e^(p/fs) applies.
    return t.residues[k] / t.poles[k] * std::pow (std::exp (t.poles[k] / fs), 1.0 - d);
}

// Minus the sum of residue / pole; the conjugate pairs cancel, which leaves the real part as the
// whole sum.
double directGain (const FilterTable& t)
{
    double sum = 0.0;
    for (int k = 0; k < 5; ++k)
        sum += (t.residues[k] / t.poles[k]).real();
    return -sum;
}

// The line keeps its state between calls, so tests chain several runs on one line.
std::vector<float> run (BbdLine& line, const std::vector<float>& input, float ratio)
{
    std::vector<float> out;
    out.reserve (input.size());
    for (auto x : input)
        out.push_back (line.process (x, ratio));
    return out;
}
} // namespace

TEST (BbdFilterCoefs, PoleStepsDirectGainAndRowsFollowResiduesAndPoles)
{
    constexpr double fs = 48000.0;

    struct Case { const BbdFilterSpec& spec; const FilterTable& table; bool isInput; };
    for (const auto& c : { Case { bbdInputFilterSpec, inputTable, true }, Case { bbdOutputFilterSpec, outputTable, false } })
    {
        // Rows 0 to 127 stand for d = row / 127, which the row checks below rely on.
        const BbdFilterCoefs coefs (fs, c.spec);
        ASSERT_EQ (coefs.order, 5);
        ASSERT_EQ (coefs.steps, 128);

        EXPECT_NEAR (coefs.directGain, directGain (c.table), 1e-12);

        for (int k = 0; k < 5; ++k)
        {
            const auto expected = std::exp (c.table.poles[k] / fs);
            EXPECT_NEAR (std::abs (coefs.poleSteps[static_cast<size_t> (k)] - expected), 0.0, 1e-14) << "pole " << k;

            for (int row : { 0, 1, 63, 100, 127 })
            {
                const double d = row / 127.0;
                const auto want = c.isInput ? inputGain (c.table, k, fs, d) : outputGain (c.table, k, fs, d);
                // The tolerance is relative to the expected gain's size, because the gains differ
                // by orders of magnitude.
                EXPECT_NEAR (std::abs (coefs.gain (row, k) - want), 0.0, 1e-12 * std::abs (want)) << "row " << row << " pole " << k;
            }
        }
    }
}

TEST (BbdFilterCoefs, InterpolationJustBelowOneUsesTheLastTwoRows)
{
    // Row i holds i * i; a row past the last one would hold a huge value.
    BbdFilterCoefs coefs;
    // With order 1, gains[i] is row i.
    coefs.order = 1;
    coefs.steps = 128;
    for (int i = 0; i < 128; ++i)
        coefs.gains.emplace_back (static_cast<double> (i * i), 0.0);
    // An extra 129th row with a huge value: any read past row 127 would break the bound checked
    // below.
    coefs.gains.emplace_back (1e30, 0.0);

    struct Case { double d; int row0; };
    // For example, d = 0.5 gives 127 d = 63.5, so row 63 with f = 0.5 is expected: 0.5 x 3969 +
    // 0.5 x 4096 = 4032.5. nextafter (1.0, 0.0) gives 127 d just under 127, which must still use
    // rows 126 and 127.
    const Case cases[] = { { std::nextafter (1.0, 0.0), 126 }, { 1.0 - 1e-6, 126 }, { 126.5 / 127.0, 126 },
                           { 0.0, 0 }, { 0.5, 63 }, { 64.25 / 127.0, 64 } };

    for (const auto& c : cases)
    {
        const double f = 127.0 * c.d - c.row0;
        const double expected = (1.0 - f) * c.row0 * c.row0 + f * (c.row0 + 1) * (c.row0 + 1);

        cdouble gain;
        coefs.interpolate (c.d, &gain);
        EXPECT_NEAR (gain.real(), expected, 1e-9) << "d = " << c.d;
        EXPECT_LE (gain.real(), 127.0 * 127.0 + 1e-9);
    }
}

TEST (BbdLine, RatioTwoDelaysByTwoHundredFiftySixSamples)
{
    constexpr double fs = 44100.0;
    BbdLine line;
    line.setup (fs);

    std::vector<float> input (320, 0.0f);
    // A unit impulse in the first sample, then silence.
    input[0] = 1.0f;
    const auto out = run (line, input, 2.0f);

    // At ratio 2 nothing reaches the output before the 256th sample, and those samples must be
    // exactly zero.
    for (size_t n = 0; n < 256; ++n)
        ASSERT_EQ (out[n], 0.0f) << "sample " << n;

    // Each sample has an input tick at d = 0.5 (between rows 63 and 64) and an
    // output tick at d = 0. The bucket written in sample j >= 1 holds the input
    // filter's impulse response p^(j - 1) sampled by the interpolated gains; the
    // output adds H x bucket and every bucket step filtered by the output poles.
    const double h = directGain (outputTable);
    std::vector<double> buckets (1, 0.0);
    for (int j = 1; j <= 60; ++j)
    {
        double b = 0.0;
        for (int k = 0; k < 5; ++k)
        {
            // Rows 63 and 64 averaged give the interpolated gain at d = 0.5, since 127 x 0.5 =
            // 63.5.
            const auto g = 0.5 * (inputGain (inputTable, k, fs, 63.0 / 127.0) + inputGain (inputTable, k, fs, 64.0 / 127.0));
            b += (g * std::pow (std::exp (inputTable.poles[k] / fs), j - 1)).real();
        }
        buckets.push_back (b);
    }

    for (int j = 1; j <= 60; ++j)
    {
        // Bucket j appears at output sample 255 + j, so the first output sample that sounds is
        // sample 256.
        double y = h * buckets[static_cast<size_t> (j)];
        for (int k = 0; k < 5; ++k)
        {
            const auto p = std::exp (outputTable.poles[k] / fs);
            cdouble state {};
            // Each output pole's state decays by its step every sample and takes in the change
            // from the previous bucket, scaled by the output gain at d = 0.
            for (int i = 1; i <= j; ++i)
                state = p * state + (buckets[static_cast<size_t> (i)] - buckets[static_cast<size_t> (i - 1)]) * outputGain (outputTable, k, fs, 0.0);
            y += state.real();
        }
        // The 0.01 added to the tolerance keeps near-zero samples from needing a match tighter
        // than float precision.
        EXPECT_NEAR (out[static_cast<size_t> (255 + j)], y, 1e-6 * (std::abs (y) + 0.01)) << "sample " << 255 + j;
    }
    EXPECT_GT (std::abs (out[256]), 0.0f);
}

TEST (BbdLine, RatioZeroHoldsTheBucketsAndDecaysThroughTheOutputFilters)
{
    BbdLine paused, unpaused, pausedSilent;
    for (auto* line : { &paused, &unpaused, &pausedSilent })
        line->setup (44100.0);

    // All three lines get the same history, so their buckets are equal when the clock stops.
    const auto history = noise (400, 1);
    run (paused, history, 2.0f);
    run (unpaused, history, 2.0f);
    run (pausedSilent, history, 2.0f);

    // While the clock stands, the input does not matter and the output settles
    // on the last bucket value through the output filters' decay.
    const auto held = run (paused, noise (200, 2), 0.0f);
    const auto heldSilent = run (pausedSilent, std::vector<float> (200, 0.0f), 0.0f);
    // The noisy and the silent input give equal output, so the input is ignored while the ratio is
    // zero.
    EXPECT_EQ (held, heldSilent);
    EXPECT_NE (held[0], held[199]);
    // By sample 60 the output filters have settled to within 1e-7 of the final value.
    for (size_t n = 60; n < 200; ++n)
        EXPECT_NEAR (held[n], held[199], 1e-7f) << "sample " << n;

    // When it runs again, the buckets deliver the history they held.
    const std::vector<float> silence (250, 0.0f);
    const auto resumed = run (paused, silence, 2.0f);
    const auto continued = run (unpaused, silence, 2.0f);
    double energy = 0.0;
    // The comparison starts at 60, leaving out the first samples, where the output filter states
    // still differ after the hold.
    for (size_t n = 60; n < 250; ++n)
    {
        EXPECT_NEAR (resumed[n], continued[n], 1e-6f) << "sample " << n;
        energy += continued[n] * continued[n];
    }
    // The energy bound shows that the history really comes out, so the two lines do not match
    // merely by both being silent.
    EXPECT_GT (energy, 1.0);
}

TEST (BbdLine, ClearFollowedBySilenceIsExactlySilent)
{
    BbdLine line;
    line.setup (48000.0);
    run (line, noise (2000, 3), 3.7f);
    // After clear, no ratio, including 0 and 40, may bring back any trace of the noise.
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
    // The output at the limit is the reference that every larger ratio, infinity included, must
    // match sample for sample.
    const auto limited = run (reference, input, BbdLine::maxClockRatio);

    for (float ratio : { 1000.0f, 1e30f, std::numeric_limits<float>::infinity() })
    {
        BbdLine line;
        line.setup (44100.0);
        EXPECT_EQ (run (line, input, ratio), limited) << "ratio " << ratio;
    }

    BbdLine line;
    line.setup (44100.0);
    for (auto y : run (line, input, std::numeric_limits<float>::quiet_NaN()))
        ASSERT_EQ (y, 0.0f) << "no tick: the buckets stay empty";
}

TEST (BbdFilterCache, LinesAtOneRateShareEntriesAndANewRateAddsThem)
{
    // Rates no other test uses, so the counts below are this test's own.
    constexpr double firstRate = 37913.0;
    constexpr double secondRate = 29011.0;

    // The cache is shared by the whole process, so sizes are checked relative to this starting
    // count.
    const auto before = BbdFilterCache::size();

    BbdLine a, b, c;
    a.setup (firstRate);
    // One setup adds two entries: the input coefficients and the output coefficients for that
    // rate.
    EXPECT_EQ (BbdFilterCache::size(), before + 2);

    b.setup (firstRate);
    EXPECT_EQ (BbdFilterCache::size(), before + 2);
    // Equal pointers show that b reuses a's entries instead of building new ones.
    EXPECT_EQ (a.getInputCoefs(), b.getInputCoefs());
    EXPECT_EQ (a.getOutputCoefs(), b.getOutputCoefs());
    EXPECT_NE (a.getInputCoefs(), a.getOutputCoefs());

    c.setup (secondRate);
    EXPECT_EQ (BbdFilterCache::size(), before + 4);
    EXPECT_NE (c.getInputCoefs(), a.getInputCoefs());

    // Looking up a rate already in the cache returns the same entries and leaves the size
    // unchanged.
    EXPECT_EQ (BbdFilterCache::get (static_cast<float> (firstRate), bbdInputFilterSpec), a.getInputCoefs());
    EXPECT_EQ (BbdFilterCache::get (static_cast<float> (firstRate), bbdOutputFilterSpec), a.getOutputCoefs());
    EXPECT_EQ (BbdFilterCache::size(), before + 4);
}
