/*
 * Pins down the linear ADSR envelope tick by tick against values the tests compute with the same
 * single-precision steps. Attack adds 1/(attack*rate) per tick up to 1, and decay subtracts
 * (1-sustain)/(decay*rate) down to the sustain level. Release subtracts (level at
 * note-off)/(release*rate), and any zero time jumps in one tick. Calls run setSampleRate,
 * setParameters, noteOn, then tick or render, and getValue reads the value that the next tick will
 * advance. The last test requires the block render to write exactly the sequence of single ticks.
 */
#include "engine/synth/Envelope.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using quor::Envelope;

// Returns an envelope ready for noteOn at the given rate, 44100 unless stated.
Envelope makeEnvelope (float attack, float decay, float sustain, float release, float rate = 44100.0f)
{
    Envelope envelope;
    envelope.setSampleRate (rate);
    envelope.setParameters (attack, decay, sustain, release);
    return envelope;
}

// Ticks until the state changes (at most limit ticks); returns the number of ticks.
int ticksUntilStateChanges (Envelope& envelope, int limit = 1000000)
{
    const int state = envelope.getState();
    int ticks = 0;
    // The limit stops a state that never changes from hanging the test; a result equal to limit
    // means the state stayed the same.
    while (envelope.getState() == state && ticks < limit)
    {
        envelope.tick();
        ++ticks;
    }
    return ticks;
}

TEST (Envelope, StartsIdleAtZeroAndIdleStaysZero)
{
    Envelope envelope;
    EXPECT_FALSE (envelope.isActive());
    EXPECT_EQ (envelope.getValue(), 0.0f);
    EXPECT_EQ (envelope.getType(), 0);
    envelope.tick();
    EXPECT_EQ (envelope.getValue(), 0.0f);
    EXPECT_EQ (envelope.getState(), Envelope::idle);
}

TEST (Envelope, AttackClimbsBySingleStepsAndEntersDecayAtOne)
{
    auto envelope = makeEnvelope (0.01f, 1.0f, 0.5f, 0.1f);
    envelope.noteOn();
    // noteOn does not advance the value; only tick climbs.
    EXPECT_EQ (envelope.getValue(), 0.0f); // first value read after note-on

    // 1/(0.01*44100) is 1/441, so about 441 ticks reach 1; float accumulation may land one tick
    // either side, hence EXPECT_NEAR below.
    const float step = 1.0f / (0.01f * 44100.0f);
    float expected = 0.0f;
    int ticks = 0;
    while (envelope.getState() == Envelope::attackState)
    {
        envelope.tick();
        expected += step;
        ++ticks;
        // The final attack step is clamped to exactly 1, and the expected value mirrors that
        // clamp.
        if (expected >= 1.0f)
            expected = 1.0f;
        // ASSERT_EQ needs bitwise equality, so expected repeats the envelope's float additions in
        // the same order.
        ASSERT_EQ (envelope.getValue(), expected) << ticks;
    }
    EXPECT_NEAR (ticks, 441, 1);
    EXPECT_EQ (envelope.getState(), Envelope::decayState);
    EXPECT_EQ (envelope.getValue(), 1.0f);
}

TEST (Envelope, ZeroTimesJump)
{
    // All times zero, so each phase takes a single tick.
    auto envelope = makeEnvelope (0.0f, 0.0f, 0.25f, 0.0f);
    envelope.noteOn();
    envelope.tick();
    EXPECT_EQ (envelope.getValue(), 1.0f);
    EXPECT_EQ (envelope.getState(), Envelope::decayState);
    envelope.tick(); // decay 0: straight to the sustain level
    EXPECT_EQ (envelope.getValue(), 0.25f);
    EXPECT_EQ (envelope.getState(), Envelope::sustainState);
    envelope.noteOff();
    EXPECT_EQ (envelope.getState(), Envelope::releaseState);
    envelope.tick(); // release 0: idle at once
    EXPECT_EQ (envelope.getValue(), 0.0f);
    EXPECT_FALSE (envelope.isActive());
}

TEST (Envelope, DecayFallsAtTheSustainSlopeAndStopsAtSustain)
{
    auto envelope = makeEnvelope (0.0f, 0.5f, 0.4f, 0.1f, 1000.0f);
    envelope.noteOn();
    envelope.tick();
    // (1-0.4)/(0.5*1000) is 0.0012 per tick, so about 500 ticks take the value from 1 to 0.4.
    const float step = (1.0f - 0.4f) / (0.5f * 1000.0f);
    float expected = 1.0f;
    int ticks = 0;
    while (envelope.getState() == Envelope::decayState)
    {
        envelope.tick();
        expected -= step;
        // Mirrors the envelope's clamp so that the last decay tick lands exactly on the sustain
        // level.
        if (0.4f >= expected)
            expected = 0.4f;
        ASSERT_EQ (envelope.getValue(), expected);
        ++ticks;
    }
    EXPECT_NEAR (ticks, 500, 1);
    EXPECT_EQ (envelope.getValue(), 0.4f);
    EXPECT_EQ (envelope.getState(), Envelope::sustainState);
}

TEST (Envelope, SustainOneEndsTheDecayOnItsFirstTick)
{
    // With sustain 1 the decay step is 0, yet the first decay tick already finds the value at
    // sustain and moves on.
    auto envelope = makeEnvelope (0.0f, 2.0f, 1.0f, 0.1f);
    envelope.noteOn();
    envelope.tick();
    // The first tick finishes the zero attack, and the second ends the decay.
    envelope.tick();
    EXPECT_EQ (envelope.getState(), Envelope::sustainState);
    EXPECT_EQ (envelope.getValue(), 1.0f);
}

TEST (Envelope, SustainFollowsAChangedLevelAtOnceButReleaseDoesNot)
{
    auto envelope = makeEnvelope (0.0f, 0.0f, 0.5f, 1.0f);
    envelope.noteOn();
    envelope.tick();
    envelope.tick();
    ASSERT_EQ (envelope.getState(), Envelope::sustainState);
    // A new sustain level is followed on the next tick while sustaining. The release step, by
    // contrast, is fixed at note-off from the level then (0.75/44100 per tick for a 1 s release),
    // and a later parameter change does not alter it.
    envelope.setParameters (0.0f, 0.0f, 0.75f, 1.0f);
    envelope.tick();
    EXPECT_EQ (envelope.getValue(), 0.75f);

    envelope.noteOff();
    envelope.tick();
    const float afterOne = envelope.getValue();
    EXPECT_EQ (afterOne, 0.75f - 0.75f / 44100.0f);
    envelope.setParameters (0.0f, 0.0f, 0.1f, 1.0f);
    envelope.tick();
    EXPECT_EQ (envelope.getValue(), afterOne - 0.75f / 44100.0f);
}

TEST (Envelope, ReleaseFromMidAttackTakesTheReleaseTime)
{
    auto envelope = makeEnvelope (1.0f, 1.0f, 1.0f, 1.0f);
    envelope.noteOn();
    while (envelope.getValue() < 0.5f)
        envelope.tick();
    const float start = envelope.getValue();
    envelope.noteOff();
    EXPECT_EQ (envelope.getState(), Envelope::releaseState);

    // The release step is the level at note-off divided by release*rate, so the release time holds
    // whatever the starting level.
    const float step = start / 44100.0f;
    envelope.tick();
    EXPECT_EQ (envelope.getValue(), start - step);
    // Adds one for the tick taken above.
    const int ticks = 1 + ticksUntilStateChanges (envelope);
    // 44100 steps in exact arithmetic; single-precision subtraction ends a little later.
    int expectedTicks = 0;
    // Counts with the same float subtraction the envelope does, so the count reflects its rounding
    // exactly.
    for (float v = start; v > 0.0f; v -= step)
        ++expectedTicks;
    EXPECT_EQ (ticks, expectedTicks);
    EXPECT_NEAR (ticks, 44100, 50);
    EXPECT_EQ (envelope.getValue(), 0.0f);
    EXPECT_FALSE (envelope.isActive());
}

TEST (Envelope, NoteOffAtZeroGoesIdleAtOnce)
{
    auto envelope = makeEnvelope (0.1f, 1.0f, 1.0f, 1.0f);
    envelope.noteOn();
    envelope.noteOff(); // before the first tick: value still 0
    // A note-off while the value is 0 goes idle at once, with no release phase.
    EXPECT_FALSE (envelope.isActive());
    envelope.tick();
    EXPECT_EQ (envelope.getValue(), 0.0f);
}

TEST (Envelope, SustainZeroStaysActiveUntilNoteOff)
{
    // With sustain 0 the value sits at 0 while the state stays active; only noteOff ends it, and
    // at once, by the zero-level rule.
    auto envelope = makeEnvelope (0.0f, 0.0f, 0.0f, 0.1f);
    envelope.noteOn();
    for (int i = 0; i < 10; ++i)
        envelope.tick();
    EXPECT_EQ (envelope.getValue(), 0.0f);
    EXPECT_TRUE (envelope.isActive());
    envelope.noteOff();
    EXPECT_FALSE (envelope.isActive());
}

TEST (Envelope, RetriggerClimbsFromTheCurrentLevel)
{
    // At 100 Hz a 1 s release subtracts 0.01 per tick from 1, so after 60 ticks the level is about
    // 0.4, inside the asserted band.
    auto envelope = makeEnvelope (0.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    envelope.noteOn();
    envelope.tick();
    envelope.noteOff();
    for (int i = 0; i < 60; ++i)
        envelope.tick();
    const float level = envelope.getValue();
    ASSERT_GT (level, 0.3f);
    ASSERT_LT (level, 0.5f);

    envelope.setParameters (1.0f, 1.0f, 1.0f, 1.0f);
    // A retrigger keeps the current level: with a 1 s attack at 100 Hz, the first tick adds 1/100
    // to it.
    envelope.noteOn();
    EXPECT_EQ (envelope.getValue(), level);
    envelope.tick();
    EXPECT_EQ (envelope.getValue(), level + 1.0f / 100.0f);
}

TEST (Envelope, ResetGoesIdleFromAnywhere)
{
    auto envelope = makeEnvelope (0.0f, 1.0f, 1.0f, 1.0f);
    envelope.noteOn();
    envelope.tick();
    // reset drops the level to 0, so the following noteOn climbs from 0 rather than from the old
    // level.
    envelope.reset();
    EXPECT_FALSE (envelope.isActive());
    EXPECT_EQ (envelope.getValue(), 0.0f);
    envelope.noteOn(); // from 0 again
    EXPECT_EQ (envelope.getValue(), 0.0f);
}

// The block render writes exactly the values that single ticks produce.
TEST (Envelope, BlockRenderEqualsTicks)
{
    // offAt is the sample count after which note-off is sent at the next block start; the cases
    // cover all-zero times, sustain 0 and a zero decay.
    const struct { float a, d, s, r; int offAt; } cases[] = {
        { 0.001f, 0.002f, 0.3f, 0.003f, 300 },
        { 0.0f, 0.0f, 0.5f, 0.0f, 10 },
        { 0.01f, 0.01f, 0.0f, 0.01f, 900 },
        { 0.005f, 0.0f, 1.0f, 0.004f, 100 },
    };
    for (const auto& c : cases)
    {
        auto ticked = makeEnvelope (c.a, c.d, c.s, c.r);
        // Copied before noteOn, so both envelopes begin in the same configured state.
        auto rendered = ticked;
        ticked.noteOn();
        rendered.noteOn();
        std::vector<float> expected, actual;
        for (int block : { 1, 7, 64, 200, 3, 500, 64, 1000 })
        {
            // Note-off is sent only at a block start and only once; after that the envelope is
            // left alone, so both copies receive identical calls.
            if ((int) expected.size() >= c.offAt && ticked.getState() != Envelope::releaseState && ticked.isActive())
            {
                ticked.noteOff();
                rendered.noteOff();
            }
            std::vector<float> values ((size_t) block);
            // render must return true exactly when some value it writes is non-zero, which
            // anyNonZero tracks on the ticked copy.
            const bool sounds = rendered.render (values.data(), block);
            bool anyNonZero = false;
            for (int i = 0; i < block; ++i)
            {
                // Reads before ticking, matching the value render writes for each sample.
                expected.push_back (ticked.getValue());
                anyNonZero = anyNonZero || ticked.getValue() != 0.0f;
                ticked.tick();
            }
            actual.insert (actual.end(), values.begin(), values.end());
            EXPECT_EQ (sounds, anyNonZero);
            EXPECT_EQ (rendered.getState(), ticked.getState());
        }
        EXPECT_EQ (actual, expected) << c.a << " " << c.d << " " << c.s << " " << c.r;
    }
}
} // namespace
