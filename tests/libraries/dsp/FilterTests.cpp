/*
 * Unit tests for the dsp library's processor helpers, the Biquad section, the ZVAFilter<1> filter
 * and the ProcessorArray container. Each filter test drives a processor sample by sample and
 * checks the output against a reference computed independently in double precision: a direct-form
 * difference equation, or the tan-based G value from expectedG. The ZVAFilter tests also cover how
 * setCutoff clamps and skips unchanged values, and how prepare resets state. The ProcessorArray
 * tests count live elements to check construction and destruction, element address stability and
 * deep copies.
 */
#include "libraries/dsp/Biquad.h"
#include "libraries/dsp/ProcessorArray.h"
#include "libraries/dsp/ZVAFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

namespace
{
using Filter = quor::ZVAFilter<1>;

// Reference G for the filter: g = tan(pi * cutoff / sampleRate), returned as g / (1 + g), all in
// double. At cutoff = sampleRate / 4, tan(pi / 4) = 1, so G = 1 / 2; the quarter-rate test relies
// on this.
float expectedG (float cutoff, float sampleRate)
{
    const double g = std::tan (std::numbers::pi * cutoff / sampleRate);
    return static_cast<float> (g / (1.0 + g));
}

// Returns its input plus the number of earlier calls, so the call order shows.
struct CountingProcessor : quor::MonoProcessor
{
    // Post-increment, so the first call adds 0, the second adds 1, and so on.
    float processSample (float x) override { return x + static_cast<float> (calls++); }
    int calls = 0;
};

// process and processInPlace share one counter. After the 4-sample block (offsets 0 to 3), the
// in-place run continues with offsets 4 to 6, so 1 + 4 = 5.
TEST (MonoProcessor, ProcessCallsProcessSampleInIndexOrderAndMayWorkInPlace)
{
    CountingProcessor p;
    const float input[] { 10.0f, 20.0f, 30.0f, 40.0f };
    float output[4] {};
    p.process (input, output, 4);
    EXPECT_EQ (std::vector<float> (output, output + 4), (std::vector<float> { 10.0f, 21.0f, 32.0f, 43.0f }));

    float data[] { 1.0f, 1.0f, 1.0f };
    p.processInPlace (data, 3);
    EXPECT_EQ (std::vector<float> (data, data + 3), (std::vector<float> { 5.0f, 6.0f, 7.0f }));
}

// Exact equality: default coefficients must pass every input unchanged, including tiny and
// negative values.
TEST (Biquad, DefaultSectionIsIdentity)
{
    quor::Biquad<3> section;
    for (const float x : { 1.0f, -0.5f, 0.25f, 0.0f, 3.0f, -7.5f, 1.0e-6f })
        EXPECT_EQ (section.processSample (x), x);
}

// The reference subtracts a1 and a2, so a1 = -0.5 feeds back +0.5 * y1. The section output must be
// filteredGain * y + inputGain * x.
TEST (Biquad, MatchesDirectFormDifferenceEquationWithMix)
{
    quor::Biquad<3> section;
    section.b0 = 0.2f; section.b1 = 0.3f; section.b2 = -0.1f;
    section.a1 = -0.5f; section.a2 = 0.25f;
    section.filteredGain = 0.75f;
    section.inputGain = 0.5f;

    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int n = 0; n < 64; ++n)
    {
        // A unit impulse added at n = 0 excites the transient on top of the sine.
        const double x = std::sin (0.3 * n) + (n == 0 ? 1.0 : 0.0);
        const double y = 0.2 * x + 0.3 * x1 - 0.1 * x2 + 0.5 * y1 - 0.25 * y2;
        const float out = section.processSample (static_cast<float> (x));
        EXPECT_NEAR (out, 0.75 * y + 0.5 * x, 1.0e-5) << n;
        // History shifts only after the comparison, so x1, x2, y1 and y2 hold the previous two
        // steps.
        x2 = x1; x1 = x; y2 = y1; y1 = y;
    }
}

// requested goes into setCutoff; stored is the value expected afterwards. The table clamps to the
// range 20 to 20000, so 10 and -5 both become 20.
struct CutoffCase { float requested; float stored; };

void PrintTo (const CutoffCase& c, std::ostream* os) { *os << c.requested << " Hz requested"; }

class ZVACutoff : public ::testing::TestWithParam<CutoffCase> {};

TEST_P (ZVACutoff, IsClampedAndSetsG)
{
    Filter f;
    f.setCutoff (GetParam().requested);
    EXPECT_EQ (f.cutoff, GetParam().stored);
    // No prepare is called, so G is expected at 44100 Hz and computed from the clamped cutoff.
    EXPECT_NEAR (f.G, expectedG (GetParam().stored, 44100.0f), 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Table, ZVACutoff,
                          ::testing::Values (CutoffCase { 10.0f, 20.0f }, CutoffCase { 30000.0f, 20000.0f },
                                             CutoffCase { 20.0f, 20.0f }, CutoffCase { 1000.0f, 1000.0f },
                                             CutoffCase { -5.0f, 20.0f }));

// setCutoff compares the raw request with the stored, clamped cutoff. Repeating 10 therefore
// recomputes G every time, while values within 1e-8 and NaN leave G alone. A G of -1 serves as a
// marker that shows whether G was recomputed.
TEST (ZVAFilter, ChangeTestComparesUnclampedValueWithStoredCutoff)
{
    Filter f;
    f.setCutoff (10.0f);
    ASSERT_EQ (f.cutoff, 20.0f);

    f.G = -1.0f;
    f.setCutoff (10.0f); // 10 differs from the stored 20: recomputed
    EXPECT_NEAR (f.G, expectedG (20.0f, 44100.0f), 1.0e-7f);

    f.G = -1.0f;
    f.setCutoff (20.0f + 5.0e-9f); // within 1e-8 of the stored value
    EXPECT_EQ (f.G, -1.0f);
    f.setCutoff (std::nanf (""));
    EXPECT_EQ (f.G, -1.0f);
    EXPECT_EQ (f.cutoff, 20.0f);
}

// 80000 / 4 = 20000 sits exactly at the upper cutoff limit, so no rate here is clamped.
TEST (ZVAFilter, GIsOneHalfAtAQuarterOfTheSampleRate)
{
    for (const float rate : { 44100.0f, 48000.0f, 80000.0f }) // rate / 4 within the 20 kHz limit
    {
        Filter f;
        f.prepare (rate);
        f.setCutoff (rate / 4.0f);
        EXPECT_NEAR (f.G, 0.5f, 1.0e-6f) << rate;
    }
}

// G starts at 0. prepare zeroes both state fields, stores the rate, and recomputes G from the
// cutoff field as it stands.
TEST (ZVAFilter, PrepareClearsStateAndRecomputesFromStoredCutoff)
{
    Filter f;
    EXPECT_EQ (f.G, 0.0f);
    f.cutoff = 5000.0f; // stored directly: prepare applies no change test
    f.state = 0.3f;
    f.secondState = 0.2f;
    f.prepare (48000.0f);
    EXPECT_EQ (f.state, 0.0f);
    EXPECT_EQ (f.secondState, 0.0f);
    EXPECT_EQ (f.sampleRate, 48000.0f);
    EXPECT_NEAR (f.G, expectedG (5000.0f, 48000.0f), 1.0e-6f);
}

// With G = 0 the low-pass output is 0, the high-pass output is the input, and the all-pass output
// is the negated input, each exactly.
TEST (ZVAFilter, UnpreparedFilterWithZeroG)
{
    struct ModeCase { int mode; float factor; };
    for (const auto c : { ModeCase { Filter::LowPass, 0.0f }, ModeCase { Filter::HighPass, 1.0f }, ModeCase { Filter::AllPass, -1.0f } })
    {
        Filter f;
        f.mode = c.mode;
        for (const float x : { 0.5f, -0.25f, 1.0f })
            EXPECT_EQ (f.processSample (x), c.factor * x) << c.mode;
    }
}

// 20000 samples let a constant input settle to within 1e-5. The cutoff 11025 equals rate / 4,
// which gives G = 0.5.
TEST (ZVAFilter, LowPassSettlesToConstantAndKeepsNyquistAtG)
{
    for (const float cutoff : { 200.0f, 3000.0f, 11025.0f, 18000.0f })
    {
        Filter f;
        f.prepare (44100.0f);
        f.setCutoff (cutoff);

        float y = 0.0f;
        for (int n = 0; n < 20000; ++n)
            y = f.processSample (0.7f);
        EXPECT_NEAR (y, 0.7f, 1.0e-5f) << cutoff;

        // At Nyquist the low-pass part is 0 and the output is G times the high-pass (the input).
        f.prepare (44100.0f);
        // The prepare just above clears the DC state first, so the alternating +1/-1 run starts
        // from zero and its magnitude converges to G.
        for (int n = 0; n < 20000; ++n)
            y = f.processSample (n % 2 == 0 ? 1.0f : -1.0f);
        EXPECT_NEAR (std::abs (y), expectedG (cutoff, 44100.0f), 1.0e-4f) << cutoff;
    }
}

// The all-pass run measures the power ratio over the final 0.9 s. It skips the first 4410 samples
// so the transient is excluded, and it tests frequencies below, at and above the 1000 Hz cutoff.
TEST (ZVAFilter, HighPassRemovesDcAndAllPassKeepsSineLevel)
{
    Filter hp;
    hp.mode = Filter::HighPass;
    hp.prepare (44100.0f);
    hp.setCutoff (500.0f);
    float y = 1.0f;
    for (int n = 0; n < 20000; ++n)
        y = hp.processSample (1.0f);
    EXPECT_NEAR (y, 0.0f, 1.0e-5f);

    for (const float freq : { 100.0f, 1000.0f, 8000.0f })
    {
        Filter ap;
        ap.mode = Filter::AllPass;
        ap.prepare (44100.0f);
        ap.setCutoff (1000.0f);
        double sumIn = 0, sumOut = 0;
        for (int n = 0; n < 44100; ++n)
        {
            const float x = std::sin (2.0f * std::numbers::pi_v<float> * freq * static_cast<float> (n) / 44100.0f);
            const float out = ap.processSample (x);
            if (n >= 4410)
            {
                sumIn += x * x;
                sumOut += out * out;
            }
        }
        EXPECT_NEAR (sumOut / sumIn, 1.0, 2.0e-3) << freq;
    }
}

// 37 samples with a DC offset of 0.1. The block and per-sample paths must give equal outputs and
// end in equal state for modes 0, 1 and 2.
TEST (ZVAFilter, BlockProcessMatchesPerSampleForEveryMode)
{
    std::vector<float> input (37);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin (0.7f * static_cast<float> (i)) + 0.1f;

    for (const int mode : { 0, 1, 2 })
    {
        Filter a, b;
        a.mode = b.mode = mode;
        a.prepare (44100.0f);
        b.prepare (44100.0f);
        a.setCutoff (2500.0f);
        b.setCutoff (2500.0f);

        std::vector<float> block (input.size());
        a.process (input.data(), block.data(), input.size());
        for (size_t i = 0; i < input.size(); ++i)
            EXPECT_FLOAT_EQ (block[i], b.processSample (input[i])) << mode << " " << i;
        EXPECT_FLOAT_EQ (a.state, b.state);
    }
}

// Mode 7 matches no known mode. processSample returns 0, but the in-place block call leaves the
// buffer as it was, and neither call touches state.
TEST (ZVAFilter, UnknownModeOutputsZeroAndKeepsState)
{
    Filter f;
    f.prepare (44100.0f);
    f.state = 0.25f;
    f.mode = 7;
    EXPECT_EQ (f.processSample (1.0f), 0.0f);
    EXPECT_EQ (f.state, 0.25f);

    std::vector<float> data { 1.0f, 2.0f, 3.0f };
    f.process (data.data(), data.data(), data.size());
    EXPECT_EQ (data, (std::vector<float> { 1.0f, 2.0f, 3.0f }));
    EXPECT_EQ (f.state, 0.25f);
}

// The 20 kHz cutoff exceeds Nyquist at both rates (11025 Hz and 16000 Hz). G must still lie
// strictly between 0 and 1, and the period-3 input (1, -0.5, -0.5) must keep the peak below 2.
TEST (ZVAFilter, TwentyKilohertzStaysStableAtLowSampleRates)
{
    for (const float rate : { 22050.0f, 32000.0f })
    {
        Filter f;
        f.prepare (rate);
        f.setCutoff (20000.0f);
        EXPECT_GT (f.G, 0.0f);
        EXPECT_LT (f.G, 1.0f);
        float peak = 0.0f;
        for (int n = 0; n < 10000; ++n)
            peak = std::max (peak, std::abs (f.processSample (n % 3 == 0 ? 1.0f : -0.5f)));
        EXPECT_LT (peak, 2.0f) << rate;
    }
}

// Counts live instances through alive. The default constructor sets value 7, which marks elements
// the array built without a factory.
struct Tracked
{
    Tracked() : value (7) { ++alive; }
    explicit Tracked (int v) : value (v) { ++alive; }
    Tracked (const Tracked& other) : value (other.value) { ++alive; }
    ~Tracked() { --alive; }
    int value;
    static inline int alive = 0;
};

// Growing without a factory default-constructs elements. Growing with one calls it once per new
// element, and resizing to the current size calls it zero times. Shrinking destroys the tail but
// keeps the surviving elements at their addresses.
TEST (ProcessorArray, ResizeAppendsDefaultsOrFactoryElementsAndDestroysTail)
{
    Tracked::alive = 0;
    {
        quor::ProcessorArray<Tracked> array;
        array.resize (3);
        ASSERT_EQ (array.size(), 3u);
        EXPECT_EQ (Tracked::alive, 3);
        EXPECT_EQ (array[2].value, 7);

        Tracked* first = &array[0];
        int made = 0;
        // The factory returns a raw new pointer. alive returning to 0 shows the array deletes
        // these elements too.
        array.factory = [&made] { return new Tracked (100 + made++); };
        array.resize (5);
        EXPECT_EQ (&array[0], first); // existing elements are kept
        EXPECT_EQ (array[3].value, 100);
        EXPECT_EQ (array[4].value, 101);

        array.resize (5);
        EXPECT_EQ (made, 2);

        array.resize (1);
        EXPECT_EQ (Tracked::alive, 1);
        EXPECT_EQ (&array[0], first);

        array.resize (0);
        EXPECT_EQ (array.size(), 0u);
        EXPECT_EQ (Tracked::alive, 0);
    }
    EXPECT_EQ (Tracked::alive, 0);
}

// The constructor takes a factory and a count of 4. forEach rereads the size each step, so
// resize(2) inside the first call stops the loop after index 1.
TEST (ProcessorArray, ForEachRunsInIndexOrderAndRereadsTheCount)
{
    quor::ProcessorArray<Tracked> array ([] { return new Tracked (0); }, 4);
    int next = 0;
    array.forEach ([&next] (Tracked& t) { t.value = next++; });
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (array[i].value, static_cast<int> (i));

    int calls = 0;
    array.forEach ([&] (Tracked&) { ++calls; array.resize (2); });
    EXPECT_EQ (calls, 2);
}

// The copy holds distinct elements, so writing copy[0] leaves the original's default 7.
TEST (ProcessorArray, CopiesAreDeep)
{
    quor::ProcessorArray<Tracked> array;
    array.resize (2);
    auto copy = array;
    copy[0].value = 42;
    EXPECT_EQ (array[0].value, 7);
    EXPECT_NE (&copy[0], &array[0]);
}
} // namespace
