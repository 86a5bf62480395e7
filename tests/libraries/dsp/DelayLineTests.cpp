/*
 * Exercises the ring buffer and the delay line built on it through GoogleTest. The buffer tests
 * cover power-of-two sizing, masked integer reads, fractional reads between neighbours, and
 * guarded reads of delays it cannot answer. The delay tests cover how direct input, delayed output
 * and feedback mix. Most delay tests run at 1024 Hz so sample periods are exact floats. Each test
 * builds and prepares its own objects, so no state is shared between tests.
 */
#include "libraries/dsp/Delay.h"
#include "libraries/dsp/RingBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace
{
using Buffer = quor::RingBuffer<float>;

// Pairs a requested length with the size the buffer is expected to round it up to.
struct SizeCase { size_t requested; size_t size; };

// Lets GoogleTest name each parameterized case by its requested length rather than by the raw
// bytes of the struct.
void PrintTo (const SizeCase& c, std::ostream* os) { *os << c.requested << " requested"; }

class RingBufferSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P (RingBufferSize, RoundsUpToPowerOfTwo)
{
    const auto [requested, size] = GetParam();
    Buffer constructed (requested);
    EXPECT_EQ (constructed.getSize(), size);
    // The mask is size minus one so an index can wrap with a bitwise AND; size 8 gives mask 7, and
    // an empty buffer keeps mask 0.
    EXPECT_EQ (constructed.getMask(), size == 0 ? 0 : size - 1);
    EXPECT_EQ (constructed.getData() == nullptr, size == 0);

    // Starts from a non-empty buffer of 3, which rounds to 4, so resize must replace existing
    // storage, including shrinking it to nothing.
    Buffer resized (3);
    EXPECT_EQ (resized.resize (requested), size);
    EXPECT_EQ (resized.getMask(), size == 0 ? 0 : size - 1);
    EXPECT_EQ (resized.getData() == nullptr, size == 0);
    EXPECT_EQ (resized.getWriteIndex(), 0u);
    for (size_t i = 0; i < size; ++i)
        EXPECT_EQ (resized.getData()[i], 0.0f);
}

// 44101 is what a one-second delay at 44100 Hz asks for (one slot more than the samples), and it
// rounds up to 65536.
INSTANTIATE_TEST_SUITE_P (Table, RingBufferSize,
                          ::testing::Values (SizeCase { 0, 0 }, SizeCase { 1, 1 }, SizeCase { 2, 2 }, SizeCase { 5, 8 },
                                             SizeCase { 8, 8 }, SizeCase { 9, 16 }, SizeCase { 44101, 65536 }));

TEST (RingBuffer, ResizeDiscardsContents)
{
    Buffer b (4);
    b.write (1.0f);
    b.write (2.0f);
    // Resizing to the same size still resets the write index and zeroes the old samples.
    b.resize (4);
    EXPECT_EQ (b.getWriteIndex(), 0u);
    EXPECT_EQ (b.read (1.0f), 0.0f);
    EXPECT_EQ (b.read (2.0f), 0.0f);
}

TEST (RingBuffer, IntegerReadsAreMaskedAndOneIsTheNewestSample)
{
    Buffer b (8);
    // Eleven writes into eight slots leave slots 0 to 2 holding 9, 10 and 11 and slots 3 to 7
    // holding 4 to 8.
    for (int n = 1; n <= 11; ++n) // wraps the write index
        b.write (static_cast<float> (n));
    // The write index is 11 mod 8 = 3, the slot that holds the oldest sample.
    EXPECT_EQ (b.getWriteIndex(), 3u);

    for (int d = 1; d <= 8; ++d)
    {
        // Delay d reads slot (3 - d) & 7, so d = 1 gives slot 2 (value 11) and d = 8 wraps to slot
        // 3 (value 4).
        EXPECT_EQ (b.read (static_cast<float> (d)), static_cast<float> (12 - d)) << d;
        // Adding 8 to the delay lands on the same slot once masked.
        EXPECT_EQ (b.read (static_cast<float> (d + 8)), static_cast<float> (12 - d)) << d; // longer than the buffer
    }
    EXPECT_EQ (b.read (0.0f), 4.0f); // the slot about to be written: the oldest sample
}

TEST (RingBuffer, FractionalReadInterpolates)
{
    Buffer b (8);
    for (const float v : { 4.0f, 2.0f, -1.0f, 3.0f })
        b.write (v);
    // newest 3, then -1, 2, 4.
    struct ReadCase { float delay; float expected; };
    // Each expected value is a straight blend of the two neighbours; 1.25 lies a quarter of the
    // way from 3 toward -1, and 3.75 lies three quarters of the way from 2 toward 4.
    for (const auto c : { ReadCase { 1.25f, 0.75f * 3.0f + 0.25f * -1.0f },  // signs differ
                          ReadCase { 2.5f, 0.5f * -1.0f + 0.5f * 2.0f },
                          ReadCase { 3.75f, 2.0f + 0.75f * (4.0f - 2.0f) },     // same sign
                          ReadCase { 3.0f, 2.0f } })
        EXPECT_FLOAT_EQ (b.read (c.delay), c.expected) << c.delay;

    // Monotonic between equal-signed neighbours, never passing the far one.
    float previous = b.read (3.0f);
    // Steps of 1/64 are exact in float, so t reaches every fraction from 0 to 63/64 without
    // accumulated error.
    for (float t = 0.0f; t < 1.0f; t += 1.0f / 64.0f)
    {
        const float v = b.read (3.0f + t);
        EXPECT_GE (v, previous);
        EXPECT_LE (v, 4.0f);
        previous = v;
    }
}

// A default-constructed buffer has no storage, so write must neither touch memory nor advance the
// index.
TEST (RingBuffer, EmptyBufferReadsZeroAndIgnoresWrites)
{
    Buffer b;
    b.write (1.0f);
    EXPECT_EQ (b.read (1.0f), 0.0f);
    EXPECT_EQ (b.getWriteIndex(), 0u);
}

// Reads the buffer cannot answer (NaN, before the newest sample, infinite or too
// far back for an index) give 0; a huge finite delay reads modulo the size, as
// every delay longer than the buffer does. Nothing is read outside the buffer
// (the sanitizer builds run this too).
TEST (RingBuffer, ReadsOfNoDelayANegativeOrAHugeOneAreDefined)
{
    Buffer b (8);
    for (int n = 1; n <= 11; ++n)
        b.write (static_cast<float> (n));
    // Floats at 2^26 and above are spaced 8 or more apart, so the huge finite delays below should
    // read the same slot as a delay of 8.
    const float modulo = b.read (8.0f);  // 2^26 and above are whole multiples of 8
    ASSERT_EQ (modulo, 4.0f);

    const float infinity = std::numeric_limits<float>::infinity();
    struct ReadCase { float delay; float expected; };
    // The cases put the cutoff between 9.9e14, which still reads modulo the size, and 1e15, which
    // gives 0 like infinity.
    const ReadCase cases[] { { std::nanf (""), 0.0f }, { -1.0f, 0.0f }, { -0.5f, 0.0f }, { -infinity, 0.0f }, { infinity, 0.0f },
                             { 3.0e38f, 0.0f }, { 1.0e15f, 0.0f }, { 9.9e14f, modulo }, { 1.0e12f, modulo }, { 0x1p40f, modulo } };
    // The empty buffer must return 0 for every case because it has nothing to index.
    const Buffer empty;
    for (const auto c : cases)
    {
        EXPECT_EQ (b.read (c.delay), c.expected) << c.delay;
        EXPECT_EQ (empty.read (c.delay), 0.0f) << c.delay;
    }

    // The delay line's reads go through the same guard.
    quor::Delay d (0.01f, 0.005f, 0.0f, 0.0f, 1.0f);
    // getSampleAt takes seconds, so at 1000 Hz these values become NaN, negative, infinite and
    // 1e33-sample delays, and every one must read 0.
    d.prepare (1000.0f);
    d.processSample (1.0f);
    for (const float seconds : { std::nanf (""), -1.0f, infinity, 1.0e30f })
        EXPECT_EQ (d.getSampleAt (seconds), 0.0f) << seconds;
}

TEST (Delay, PrepareSizesFromMaxDelayTime)
{
    // As these tests use them, the arguments are maximum delay time, delay time, feedback, direct
    // gain and delayed gain.
    quor::Delay d (1.0f, 0.5f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ (d.buffer.getSize(), 0u);
    d.prepare (44100.0f);
    // A second at 44100 Hz plus one slot asks for 44101 samples, which rounds up to 65536.
    EXPECT_EQ (d.buffer.getSize(), 65536u); // 44101 requested
    EXPECT_EQ (d.sampleRate, 44100.0f);

    d.setMaxDelayTime (0.01f); // round (441 + 1) = 442 -> 512
    EXPECT_EQ (d.buffer.getSize(), 512u);
}

constexpr float exactRate = 1024.0f; // 1 / rate and its multiples are exact floats

TEST (Delay, OneSampleDelayMixesPreviousAndCurrentInput)
{
    quor::Delay d (0.1f, 1.0f / exactRate, 0.0f, 0.25f, 0.5f);
    d.prepare (exactRate);
    // Ensures the delay is exactly one sample, so the expected outputs need no interpolation.
    ASSERT_EQ (d.sampleRate * d.delayTime, 1.0f);

    float previous = 0.0f;
    for (const float x : { 1.0f, -2.0f, 0.5f, 3.0f, 0.0f })
    {
        // Output is the delayed gain times the previous input plus the direct gain times the
        // current one, for example 0.5 * 1 + 0.25 * -2 = 0 on the second sample.
        EXPECT_FLOAT_EQ (d.processSample (x), 0.5f * previous + 0.25f * x);
        previous = x;
    }
}

class SubSampleDelay : public ::testing::TestWithParam<float> {};

TEST_P (SubSampleDelay, ActsAsGainAndLeavesMemoryAlone)
{
    // Delays under one sample, and negative ones, skip the buffer: output is (0.25 + 0.5) x and
    // the 0.5 feedback never enters.
    quor::Delay d (0.1f, GetParam(), 0.5f, 0.25f, 0.5f);
    d.prepare (exactRate);
    for (const float x : { 1.0f, -2.0f, 0.5f })
        EXPECT_FLOAT_EQ (d.processSample (x), 0.75f * x);
    // Nothing is written, so the index stays at 0 and every slot stays zero.
    EXPECT_EQ (d.buffer.getWriteIndex(), 0u);
    for (size_t i = 0; i < d.buffer.getSize(); ++i)
        ASSERT_EQ (d.buffer.getData()[i], 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Table, SubSampleDelay, ::testing::Values (0.0f, 0.5f / exactRate, 0.999f / exactRate, -1.0f));

TEST (Delay, FeedbackHalvesEveryPass)
{
    constexpr int period = 10;
    quor::Delay d (0.1f, static_cast<float> (period) / exactRate, 0.5f, 0.0f, 1.0f);
    d.prepare (exactRate);

    for (int n = 0; n < 5 * period + 3; ++n)
    {
        const float y = d.processSample (n == 0 ? 1.0f : 0.0f);
        // With no direct path, the impulse first returns at n = 10 with gain 1, then at 20 with
        // 0.5 and at 30 with 0.25, as feedback halves it on each pass.
        const float expected = n > 0 && n % period == 0 ? std::pow (0.5f, static_cast<float> (n / period - 1)) : 0.0f;
        EXPECT_FLOAT_EQ (y, expected) << n;
    }
}

TEST (Delay, DelayLongerThanBufferReadsModuloItsSize)
{
    // A seven-sample maximum plus one slot gives 8 slots, so the 10-sample delay wraps.
    quor::Delay d (7.0f / exactRate, 10.0f / exactRate, 0.0f, 0.0f, 1.0f); // 8 slots
    d.prepare (exactRate);
    ASSERT_EQ (d.buffer.getSize(), 8u);
    for (int n = 0; n < 30; ++n)
    {
        const float y = d.processSample (static_cast<float> (n + 1));
        // Step n writes n + 1, and reading 10 mod 8 = 2 samples back gives (n - 2) + 1 = n - 1.
        EXPECT_EQ (y, n >= 2 ? static_cast<float> (n - 1) : 0.0f) << n; // 10 mod 8 = 2 samples
    }
}

TEST (Delay, ReadsWithoutWritingAndPrepareClears)
{
    quor::Delay d (0.1f, 3.0f / exactRate, 0.0f, 0.0f, 1.0f);
    d.prepare (exactRate);
    for (const float x : { 1.0f, 2.0f, 3.0f, 4.0f })
        d.processSample (x);
    const auto index = d.buffer.getWriteIndex();
    // A delay of one sample reads the newest value, so three samples back from the newest value 4
    // gives 2.
    EXPECT_EQ (d.getDelayedSample(), 2.0f);
    EXPECT_EQ (d.getSampleAt (1.0f / exactRate), 4.0f);
    // Halfway between the newest value 4 and the value 3 before it gives 3.5.
    EXPECT_EQ (d.getSampleAt (1.5f / exactRate), 3.5f);
    EXPECT_EQ (d.buffer.getWriteIndex(), index);

    d.setDelayTime (2.0f / exactRate);
    d.setFeedback (0.25f);
    d.setDirectGain (0.1f);
    d.setDelayedGain (0.9f);
    EXPECT_EQ (d.delayTime, 2.0f / exactRate);
    // The new two-sample delay takes effect at once, reading 3, and the write index is left alone.
    EXPECT_EQ (d.getDelayedSample(), 3.0f); // setters move nothing

    // Preparing again clears the stored samples and resets the index.
    d.prepare (exactRate);
    EXPECT_EQ (d.getDelayedSample(), 0.0f);
    EXPECT_EQ (d.buffer.getWriteIndex(), 0u);
}
} // namespace
