/*
 * Checks the fixed-point sine table against the test's own recurrence and against std::sin, then
 * checks the interpolated lookup over a 24-bit phase cycle. Table values are scaled so that 2^24
 * stands for 1.0, and each test calls build() before reading entries() or lookup().
 */
#include "engine/voice/FmSineTable.h"
#include "tests/engine/voice/FmReference.h"

#include <gtest/gtest.h>

namespace
{
TEST (FmSineTable, MatchesTheRotationRecurrence)
{
    FmSineTable::build();
    const auto expected = FmReference::sineTable();
    const auto& table = FmSineTable::entries();
    for (size_t k = 0; k < 1024; ++k)
    {
        ASSERT_EQ (table[k].value, expected[k].value) << k;
        ASSERT_EQ (table[k].delta, expected[k].delta) << k;
    }

    EXPECT_EQ (table[0].value, 0);
    EXPECT_EQ (table[512].value, 0);
    // Entry 256 is a quarter of the 1024-entry cycle, the sine's peak, and may miss 2^24 by up to
    // 4 through the error the recurrence builds up.
    EXPECT_NEAR (table[256].value, 1 << 24, 4);
    // Each delta is the step to the next entry. The last one wraps to entry 0, whose value is 0,
    // so its delta is minus its own value.
    EXPECT_EQ (table[1023].delta, -table[1023].value);
}

TEST (FmSineTable, ValuesFollowTheSineWithinTheRecurrenceError)
{
    FmSineTable::build();
    const auto& table = FmSineTable::entries();
    for (size_t k = 0; k < 1024; ++k)
        EXPECT_NEAR (table[k].value / 16777216.0, std::sin (2.0 * juce::MathConstants<double>::pi * (double) k / 1024.0), 1e-6) << k;
}

TEST (FmSineTable, InterpolatedSineFollowsSin)
{
    FmSineTable::build();
    // Linear interpolation over 1/1024 of a cycle: error at most (2 pi / 1024)^2 / 8, plus rounding.
    const double bound = std::pow (2.0 * juce::MathConstants<double>::pi / 1024.0, 2.0) / 8.0 + 2e-7;
    double worst = 0.0;
    // Stepping by 997 visits about 16800 phases, landing at many different fractions between table
    // entries.
    for (uint32_t phase = 0; phase < (1u << 24); phase += 997)
    {
        const double exact = std::sin (2.0 * juce::MathConstants<double>::pi * phase / 16777216.0);
        worst = std::max (worst, std::abs (FmSineTable::lookup (phase) - exact));
    }
    EXPECT_LE (worst, bound);
    EXPECT_GT (worst, bound / 10.0); // the interpolation error is really there

    // Only the low 24 bits are the cycle.
    EXPECT_EQ (FmSineTable::lookup (0x01400000u), FmSineTable::lookup (0x00400000u));
    EXPECT_EQ (FmSineTable::lookup (0xFF123456u), FmSineTable::lookup (0x00123456u));
}
} // namespace
