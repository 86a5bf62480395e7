/*
 * Checks the comb-filter reverb through its per-channel engines. The tests cover loop gains
 * derived from each comb's delay and the reverb time, the clamping of damping, buffer sizing and
 * state clearing by prepare, the pre-delay offset, and the decay and boundedness of the
 * impulse-response tail. Each test sets parameters on a SchroederReverb, then either reads the
 * fields of getEngine (c) directly or feeds samples through processSample. Several tests call the
 * setters before prepare and expect the values to take effect anyway.
 */
#include "libraries/dsp/SchroederReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Gain per pass that makes a comb of delay d lose 60 dB in reverbTime T: 20 log10 g = -60 d / T,
// so g = 10^(-3d/T). For d = 0.03 and T = 1, g = 10^-0.09 ≈ 0.8128.
float loopGain (float delay, float reverbTime) { return std::pow (10.0f, -3.0f * delay / reverbTime); }

TEST (SchroederReverb, ThirtyMillisecondCombAtOneSecondHasGain08128)
{
    quor::SchroederEngine engine;
    engine.combs[0].delayTime = 0.03f;
    // A comb starts with no reverb time; the engine-level setter is expected to fill it in along
    // with the feedback.
    EXPECT_FALSE (engine.combs[0].reverbTime.has_value());
    engine.setReverbTime (1.0f);
    // The literal check pins the number, and the float-equality check requires the engine to match
    // loopGain within a few ULPs, so both must compute the same formula.
    EXPECT_NEAR (engine.combs[0].feedback, 0.8128f, 5.0e-5f);
    EXPECT_FLOAT_EQ (engine.combs[0].feedback, loopGain (0.03f, 1.0f));
    ASSERT_TRUE (engine.combs[0].reverbTime.has_value());
    EXPECT_EQ (*engine.combs[0].reverbTime, 1.0f);
}

// Parameterised over reverb times from 0.3 s to 10 s by the instantiation below.
class LoopGains : public ::testing::TestWithParam<float> {};

TEST_P (LoopGains, EveryCombFallsSixtyDecibelsInTheReverbTime)
{
    const float reverbTime = GetParam();
    // Two channels, each with its own engine; one call to setReverbTime must update every comb of
    // both.
    quor::SchroederReverb reverb (2);
    reverb.setReverbTime (reverbTime);
    for (size_t c = 0; c < reverb.getNumChannels(); ++c)
    {
        for (const auto& comb : reverb.getEngine (c).combs)
        {
            const float g = comb.feedback;
            EXPECT_FLOAT_EQ (g, loopGain (comb.delayTime, reverbTime));
            // After T60 / d passes the product of the gains is 10^-3.
            EXPECT_NEAR (std::pow (g, reverbTime / comb.delayTime), 1.0e-3f, 1.0e-6f);
            EXPECT_EQ (comb.reverbTime, reverbTime);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Table, LoopGains, ::testing::Values (0.3f, 1.0f, 2.5f, 10.0f));

TEST (SchroederReverb, ZeroReverbTimeOpensTheLoopAndNegativeOrNaNIsIgnored)
{
    quor::SchroederReverb reverb (1);
    // With T = 0 the exponent -3d/T is minus infinity, which gives a gain of exactly 0 and so no
    // feedback at all.
    reverb.setReverbTime (0.0f);
    for (const auto& comb : reverb.getEngine (0).combs)
        EXPECT_EQ (comb.feedback, 0.0f);

    reverb.setReverbTime (2.0f);
    const float kept = reverb.getEngine (0).combs[0].feedback;
    reverb.setReverbTime (-1.0f); // would give a loop gain above 1
    // A NaN time would make every gain NaN; like the negative time, it is expected to leave the
    // previous feedback untouched.
    reverb.setReverbTime (std::nanf (""));
    EXPECT_EQ (reverb.getEngine (0).combs[0].feedback, kept);
    // Confirms that the kept value, from the 2 s setting, is a loop gain below 1.
    EXPECT_LT (kept, 1.0f);
}

TEST (SchroederReverb, DampingIsClampedAndSetOnEveryComb)
{
    // requested goes to setDamping and stored is the cutoff expected on every comb; the three
    // cases show a clamp to 20..20000 and a value inside the range passing through.
    struct DampingCase { float requested; float stored; };
    for (const auto c : { DampingCase { 10.0f, 20.0f }, DampingCase { 30000.0f, 20000.0f }, DampingCase { 4000.0f, 4000.0f } })
    {
        quor::SchroederReverb reverb (2);
        reverb.setDamping (c.requested);
        for (size_t ch = 0; ch < 2; ++ch)
            for (const auto& comb : reverb.getEngine (ch).combs)
                EXPECT_EQ (comb.dampingFilter.cutoff, c.stored) << c.requested;
    }
}

TEST (SchroederReverb, PrepareSizesAndClearsEverything)
{
    quor::SchroederReverb reverb (1);
    // The memory sizes are the next power of two at or above the needed sample count: 12001 rounds
    // up to 16384 and 2401 to 4096.
    reverb.prepare (48000.0f);
    auto& engine = reverb.getEngine (0);
    EXPECT_EQ (engine.sampleRate, 48000.0f);
    EXPECT_EQ (engine.preDelayMemory.getSize(), 16384u); // ceil (48000 x 0.25) + 1 = 12001
    EXPECT_EQ (engine.earlyMemory.getSize(), 4096u);     // ceil (48000 x 0.05) + 1 = 2401
    EXPECT_EQ (engine.combs[0].sampleRate, 48000.0f);
    EXPECT_EQ (engine.allpasses[0].sampleRate, 48000.0f);

    // Records 9600 samples, 0.2 s at 48 kHz, of the response to a unit impulse on channel 0.
    const auto impulseResponse = [] (quor::SchroederReverb& r)
    {
        std::vector<float> out;
        for (int n = 0; n < 9600; ++n)
            out.push_back (r.processSample (0, n == 0 ? 1.0f : 0.0f));
        return out;
    };

    const auto fresh = impulseResponse (reverb);
    // Seeded noise fills every delay line and filter state; the second prepare must erase all of
    // it, so the impulse response matches the fresh one sample for sample.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int n = 0; n < 20000; ++n)
        reverb.processSample (0, noise (random));
    reverb.prepare (48000.0f);
    EXPECT_EQ (impulseResponse (reverb), fresh);
}

TEST (SchroederReverb, PreDelayShiftsTheResponse)
{
    // Returns the index of the first nonzero output after an impulse, or -1 if none appears in
    // 5000 samples.
    const auto firstSound = [] (float preDelay)
    {
        quor::SchroederReverb reverb (1);
        reverb.setPreDelay (preDelay);
        reverb.prepare (10000.0f);
        for (int n = 0; n < 5000; ++n)
            if (reverb.processSample (0, n == 0 ? 1.0f : 0.0f) != 0.0f)
                return n;
        return -1;
    };
    // At 10 kHz, 0.1 s of pre-delay is 1000 samples, so the first sound must move by exactly that.
    EXPECT_EQ (firstSound (0.1f) - firstSound (0.0f), 1000);
}

// Sum of squares over [start, start + length), accumulated in double; the caller must keep the
// window inside x.
double windowEnergy (const std::vector<float>& x, size_t start, size_t length)
{
    double sum = 0;
    for (size_t i = start; i < start + length; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return sum;
}

TEST (SchroederReverb, TailDecaysAtTheReverbTimeAndStaysBounded)
{
    constexpr float rate = 48000.0f, reverbTime = 1.0f;
    quor::SchroederReverb reverb (1);
    reverb.setReverbTime (reverbTime);
    // Damping is set to its 20000 maximum, the highest cutoff the clamp allows.
    reverb.setDamping (20000.0f);
    reverb.prepare (rate);

    std::vector<float> out;
    for (int n = 0; n < 60000; ++n)
        out.push_back (reverb.processSample (0, n == 0 ? 1.0f : 0.0f));

    // Energy 0.5 s apart in 0.1 s windows: about 30 dB down.
    const double early = windowEnergy (out, 4800, 4800), late = windowEnergy (out, 28800, 4800);
    const double drop = 10.0 * std::log10 (early / late);
    // The windows cover 0.1..0.2 s and 0.6..0.7 s; at 60 dB per second they should differ by about
    // 30 dB, and the bounds allow 6 dB either way.
    EXPECT_GT (drop, 24.0);
    EXPECT_LT (drop, 36.0);

    // A 30 s reverb time keeps the loop gains close to 1; about 4.2 s of full-scale noise must
    // still leave the output finite and below 20.
    quor::SchroederReverb longTail (1);
    longTail.setReverbTime (30.0f);
    longTail.prepare (rate);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    float peak = 0.0f;
    for (int n = 0; n < 200000; ++n)
        peak = std::max (peak, std::abs (longTail.processSample (0, noise (random))));
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 20.0f);
}
} // namespace
