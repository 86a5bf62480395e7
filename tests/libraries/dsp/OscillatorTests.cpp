/*
 * Tests for BLWavetable, which builds a wavetable from a spectrum callback, and for Oscillator,
 * which reads such a table by phase. The callback is evaluated up to a harmonic count limited by
 * Nyquist for the highest frequency, by half the table size and by a maximum count. The tests
 * check this count, the synthesized samples and the peak scaling. They then cover lookup's linear
 * interpolation and wrapping, the oscillator's phase stepping and frequency clamping, and how
 * copies handle owned and shared tables.
 */
#include "libraries/dsp/BLWavetable.h"
#include "libraries/dsp/Oscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <set>

namespace
{
using C = quor::Complex<float>;

// Harmonic k of a sawtooth: sin (k theta) / k, that is c_k = -j / k.
C sawtooth (int, int k) { return k == 0 ? C (0.0f) : C (0.0f, -1.0f / static_cast<float> (k)); }

// Reference sawtooth sample in double: the sum over k = 1 to harmonics of sin(2 * pi * k * n /
// size) / k.
double sawtoothSample (size_t n, size_t size, int harmonics)
{
    double sum = 0.0;
    for (int k = 1; k <= harmonics; ++k)
        sum += std::sin (2.0 * std::numbers::pi * k * static_cast<double> (n) / static_cast<double> (size)) / k;
    return sum;
}

// harmonics is the count the table is expected to choose for the given limits.
struct LimitCase { size_t tableSize; size_t maxHarmonics; float highestFrequency; float sampleRate; int harmonics; };

void PrintTo (const LimitCase& c, std::ostream* os)
{
    *os << c.tableSize << " samples, at most " << c.maxHarmonics << " harmonics, up to " << c.highestFrequency
        << " Hz at " << c.sampleRate << " Hz";
}

class WavetableLimit : public ::testing::TestWithParam<LimitCase> {};

// The callback records every bound argument it receives. Every call must get the same bound, equal
// to the harmonic count. spectrum holds that many harmonics plus DC, and with a peak level of 0
// the samples match the unscaled sum.
TEST_P (WavetableLimit, KeepsHarmonicsBelowNyquistAndTheTableLimit)
{
    const auto c = GetParam();
    std::set<int> boundArguments;
    const auto spectrum = [&] (int bound, int k) { boundArguments.insert (bound); return sawtooth (bound, k); };

    quor::BLWavetable table (spectrum, c.tableSize, c.maxHarmonics, c.highestFrequency, c.sampleRate, 0.0f);
    ASSERT_EQ (table.tableSize, c.tableSize);
    ASSERT_EQ (table.table.size(), c.tableSize);
    EXPECT_EQ (table.spectrum.size(), static_cast<size_t> (c.harmonics + 1));
    EXPECT_EQ (boundArguments, std::set<int> { c.harmonics });
    for (size_t n = 0; n < c.tableSize; ++n)
        EXPECT_NEAR (table.table[n], sawtoothSample (n, c.tableSize, c.harmonics), 1.0e-5) << n;
}

// At 8000 Hz Nyquist is 4000, so 1000 Hz allows 3 harmonics and 2000 Hz allows 1. At 0 Hz only the
// 64-sample table limits the count to 31. maxHarmonics caps the fourth case at 5, and 256 samples
// cap the last at 127.
INSTANTIATE_TEST_SUITE_P (Table, WavetableLimit,
                          ::testing::Values (LimitCase { 64, 100, 1000.0f, 8000.0f, 3 },  // 4 x 1000 would reach Nyquist
                                             LimitCase { 64, 100, 2000.0f, 8000.0f, 1 },
                                             LimitCase { 64, 100, 0.0f, 8000.0f, 31 },   // table limit only
                                             LimitCase { 64, 5, 10.0f, 48000.0f, 5 },
                                             LimitCase { 256, 1000, 100.0f, 44100.0f, 127 }));

// A peak level of 0.5 scales the largest absolute sample to 0.5.
TEST (BLWavetable, ScalesToPeakLevel)
{
    quor::BLWavetable table (sawtooth, 128, 20, 0.0f, 44100.0f, 0.5f);
    float peak = 0.0f;
    for (const float v : table.table)
        peak = std::max (peak, std::abs (v));
    EXPECT_NEAR (peak, 0.5f, 1.0e-6f);
}

// Builds a table with 0 harmonics, then overwrites it with i * i * 0.01 + 1. Neighbouring steps
// differ, so an error in interpolation weights or indices shows up.
std::unique_ptr<quor::BLWavetable> rampTable (size_t size)
{
    auto t = std::make_unique<quor::BLWavetable> (sawtooth, size, 0, 0.0f, 44100.0f, 0.0f);
    for (size_t i = 0; i < size; ++i)
        t->table[i] = static_cast<float> (i * i) * 0.01f + 1.0f;
    return t;
}

// Phase p reads position p * 16. A phase of 0.5 lands exactly on index 8, and 0.5 + 0.25 / 16
// lands a quarter of the way to index 9.
TEST (BLWavetable, LookupInterpolatesAndWraps)
{
    const auto t = rampTable (16);
    EXPECT_EQ (t->lookup (0.0f), t->table[0]);
    EXPECT_FLOAT_EQ (t->lookup (0.5f), t->table[8]);
    EXPECT_FLOAT_EQ (t->lookup (0.5f + 0.25f / 16.0f), t->table[8] + 0.25f * (t->table[9] - t->table[8]));

    // 16 * p = 15.75, so the read interpolates three quarters of the way from the last sample to
    // table[0].
    const float p = 1.0f - 0.25f / 16.0f; // between the last sample and the first
    EXPECT_FLOAT_EQ (t->lookup (p), t->table[15] + 0.75f * (t->table[0] - t->table[15]));
    EXPECT_FLOAT_EQ (t->lookup (std::nextafter (1.0f, 0.0f)), t->table[15] + (16.0f * std::nextafter (1.0f, 0.0f) - 15.0f) * (t->table[0] - t->table[15]));

    // Out-of-range phases fold back into the period instead of reading outside the table.
    EXPECT_FLOAT_EQ (t->lookup (1.25f), t->lookup (0.25f));
    EXPECT_FLOAT_EQ (t->lookup (-0.25f), t->lookup (0.75f));
    // NaN reads table[0] rather than failing.
    EXPECT_EQ (t->lookup (std::nanf ("")), t->table[0]);
}

// increment = frequency / sampleRate, so 441 / 44100 = 0.01. At 11025 / 88200 = 0.125 the phase
// steps exactly through 8 values per cycle.
TEST (Oscillator, PhaseRestartsAndAdvanceWraps)
{
    const auto t = rampTable (16);
    quor::Oscillator osc (t.get(), false, 441.0f, 44100.0f);
    EXPECT_EQ (osc.getType(), 1);
    EXPECT_FLOAT_EQ (osc.increment, 0.01f);

    osc.setFrequency (11025.0f);
    osc.setSampleRate (88200.0f);
    EXPECT_EQ (osc.phase, 0.0f);
    EXPECT_EQ (osc.increment, 0.125f);

    for (int n = 0; n < 40; ++n)
    {
        const float expected = static_cast<float> (n % 8) * 0.125f;
        EXPECT_EQ (osc.phase, expected) << n;
        EXPECT_EQ (osc.getValue(), t->lookup (expected));
        EXPECT_EQ (osc.getValue(), t->lookup (expected)); // reading does not advance
        osc.advance();
    }

    // One extra advance moves the phase off 0, so the next check shows setSampleRate resets it.
    osc.advance();
    osc.setSampleRate (44100.0f);
    EXPECT_EQ (osc.phase, 0.0f);
    EXPECT_EQ (osc.increment, 11025.0f / 44100.0f);
}

// A null table makes getValue return 0, so only the phase is exercised.
TEST (Oscillator, AdvanceKeepsPhaseInRangeForIncrementsBelowOne)
{
    for (const float increment : { 0.001f, 0.37f, 0.5f, 0.999f })
    {
        quor::Oscillator osc (nullptr, false, 0.0f, 1.0f);
        osc.increment = increment;
        for (int n = 0; n < 5000; ++n)
        {
            osc.advance();
            ASSERT_GE (osc.phase, 0.0f);
            ASSERT_LT (osc.phase, 1.0f);
        }
        EXPECT_EQ (osc.getValue(), 0.0f); // no table
    }
}

// Frequency is clamped to half the rate: 30000 at 48000 becomes 24000 with increment 0.5. A NaN
// frequency and a negative rate leave the stored values unchanged.
TEST (Oscillator, FrequencyIsKeptBelowNyquistAndNaNIgnored)
{
    quor::Oscillator osc (nullptr, false, 100.0f, 48000.0f);
    osc.setFrequency (30000.0f);
    EXPECT_EQ (osc.frequency, 24000.0f);
    EXPECT_EQ (osc.increment, 0.5f);
    osc.setFrequency (std::nanf (""));
    EXPECT_EQ (osc.frequency, 24000.0f);
    osc.setSampleRate (-1.0f);
    EXPECT_EQ (osc.sampleRate, 48000.0f);
}

TEST (Oscillator, CopyOfOwnerGetsItsOwnTableAndCopyOfSharerShares)
{
    // release hands the raw table to an oscillator that is told it owns it.
    auto owner = std::make_unique<quor::Oscillator> (rampTable (16).release(), true, 1000.0f, 48000.0f);
    owner->phase = 0.3f;
    const float value = owner->getValue();

    // Copying an owning oscillator clones the table, so the copy still reads the same value after
    // the owner is destroyed. Assignment clones too, while copying a non-owner shares the same
    // pointer.
    quor::Oscillator copy (*owner);
    EXPECT_TRUE (copy.ownsTable);
    EXPECT_NE (copy.table, owner->table);
    owner.reset();
    EXPECT_EQ (copy.getValue(), value);
    EXPECT_EQ (copy.table->table.size(), 16u);

    quor::Oscillator assigned;
    assigned = copy;
    EXPECT_NE (assigned.table, copy.table);
    EXPECT_EQ (assigned.getValue(), value);

    const auto shared = rampTable (16);
    quor::Oscillator sharer (shared.get(), false);
    quor::Oscillator sharedCopy (sharer);
    EXPECT_FALSE (sharedCopy.ownsTable);
    EXPECT_EQ (sharedCopy.table, shared.get());
}
} // namespace
