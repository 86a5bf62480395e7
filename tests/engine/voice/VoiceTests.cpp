/*
 * Tests tuning, sound defaults and single-voice behaviour. Each test builds a SynthRig, sends
 * notes, and reads either the rendered output or the voice's exposed state, with expected values
 * assuming 48000 Hz. Spectral checks use FmReference::amplitudeAt, and expected phases use the
 * 24-bit increment, frequency × 2^24 / rate, truncated. A lone carrier at full level peaks at 0.2
 * × master.
 */
#include "tests/engine/voice/FmReference.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// Returns the largest absolute sample from index from onward, or 0 for an empty range.
float peak (const std::vector<float>& signal, size_t from = 0)
{
    float result = 0.0f;
    for (size_t i = from; i < signal.size(); ++i)
        result = std::max (result, std::abs (signal[i]));
    return result;
}

TEST (Tuning, EqualTemperamentFromA440)
{
    const auto tuning = makeDefaultTuning();
    EXPECT_EQ (tuning.getName(), "12-EDO");
    ASSERT_EQ (tuning.getNumDegrees(), 12);
    // Note 60 lies 3 semitones above note 57 (220 Hz), giving 220 × 2^(3/12) ≈ 261.63 Hz. Notes 0
    // and 127 check the ends of the MIDI range.
    const struct { int note; double hz; } cases[] = {
        { 69, 440.0 }, { 57, 220.0 }, { 81, 880.0 }, { 60, 440.0 * 0.5 * std::pow (2.0, 3.0 / 12.0) },
        { 68, 440.0 * 0.5 * std::pow (2.0, 11.0 / 12.0) }, { 0, 440.0 * std::pow (2.0, -69.0 / 12.0) },
        { 127, 440.0 * std::pow (2.0, 58.0 / 12.0) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (tuning.getFrequency (c.note, 440.0f), c.hz, c.hz * 1e-6) << c.note;
    // A440 and the octave below it must come out exactly, not just within 1e-6.
    EXPECT_EQ (tuning.getFrequency (69, 440.0f), 440.0f);
    EXPECT_EQ (tuning.getFrequency (57, 440.0f), 220.0f);
}

TEST (SynthSound, DefaultsAndAppliesToEverything)
{
    MSynthSound sound;
    EXPECT_TRUE (sound.appliesToNote (0));
    EXPECT_TRUE (sound.appliesToNote (127));
    EXPECT_TRUE (sound.appliesToChannel (16));
    EXPECT_EQ (sound.params.glide, 0.2f);
    EXPECT_EQ (sound.params.master, 1.0f);
    EXPECT_EQ (sound.params.op[0].velSens, 1.0f);
    EXPECT_EQ (sound.params.op[5].velSens, 0.0f);
    EXPECT_EQ (sound.params.op[2].attack, 0.1f);
    EXPECT_EQ (sound.params.matrix[5][0], 0.0f);
}

TEST (Voice, LoneSineCarrierIsA440AtAFifthOfMaster)
{
    for (float master : { 1.0f, 0.5f })
    {
        SynthRig rig;
        rig.loneCarrier();
        rig.params().master = master;
        rig.synth.noteOn (1, 69, 1.0f);
        // Renders one second of output so that amplitudeAt resolves 439 and 441 Hz as separate
        // lines, where a pure 440 Hz tone shows nothing.
        const auto out = rig.render ((int) rate);

        EXPECT_NEAR (peak (out), 0.2f * master, 1e-5f);
        EXPECT_NEAR (FmReference::amplitudeAt (out, 440.0, rate), 0.2 * master, 1e-4);
        EXPECT_LT (FmReference::amplitudeAt (out, 439.0, rate), 1e-3);
        EXPECT_LT (FmReference::amplitudeAt (out, 441.0, rate), 1e-3);
    }
}

// Carrier at ratio 1, modulator at ratio 4: harmonics 1, 3, 5, 7, 9 carry
// J0, J1, J1, J2, J2 of the index 2 pi x 2.5 x m^4.
TEST (Voice, SineModulationFollowsTheBesselFunctions)
{
    for (float m : { 0.3f, 0.5f, 0.6f, 0.75f })
    {
        SynthRig rig;
        rig.loneCarrier();
        rig.params().op[1].ratio = 4.0f;
        rig.params().matrix[1][0] = m;
        rig.synth.noteOn (1, 69, 1.0f);
        // Renders 48 extra samples and drops them, leaving exactly 48000 samples, a whole number
        // of 440 Hz cycles, after the note's onset.
        auto out = rig.render ((int) rate + 48);
        out.erase (out.begin(), out.begin() + 48);

        // For m = 0.5 the index is 2π × 2.5 × 0.0625 ≈ 0.98.
        const double b = 2.0 * pi * 2.5 * std::pow ((double) m, 4.0);
        // With the carrier at ratio 1 and the modulator at ratio 4, the sidebands sit at |1 ± 4n|:
        // n = 0 gives 1, n = 1 gives 3 and 5, and n = 2 gives 7 and 9.
        const struct { int harmonic; int order; } lines[] = { { 1, 0 }, { 3, 1 }, { 5, 1 }, { 7, 2 }, { 9, 2 } };
        for (const auto& line : lines)
            EXPECT_NEAR (FmReference::amplitudeAt (out, 440.0 * line.harmonic, rate), 0.2 * std::abs (FmReference::besselJ (line.order, b)), 2e-4)
                << "m " << m << " harmonic " << line.harmonic;
        EXPECT_LT (FmReference::amplitudeAt (out, 440.0 * 2, rate), 2e-4); // no even harmonics
    }
}

// 8 samples per cycle: the waveforms at eighths of their cycle.
TEST (Voice, WaveformShapesAtTheirCyclePoints)
{
    const double r2 = std::sqrt (0.5);
    const struct { int shape; double values[8]; } cases[] = {
        { 0, { 0, r2, 1, r2, 0, -r2, -1, -r2 } },
        { 1, { 0, 0.5, 1, 0.5, 0, -0.5, -1, -0.5 } },
        { 2, { 0, 0.25, 0.5, 0.75, -1, -0.75, -0.5, -0.25 } },
        { 3, { 1, 1, 1, 1, -1, -1, -1, -1 } },
        { 7, { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        // At rate 3520, a 440 Hz note has 8 samples per cycle. Samples 8 to 15 form the second
        // cycle and are compared point by point, and shape 7 is expected to render silence.
        SynthRig rig (1, 3520.0);
        rig.loneCarrier (c.shape);
        rig.synth.noteOn (1, 69, 1.0f);
        const auto out = rig.render (24);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR (out[(size_t) (8 + i)], 0.2 * c.values[i], 1e-6) << "shape " << c.shape << " point " << i;
    }
}

TEST (Voice, NoiseStaysWithinItsRangeAndVaries)
{
    SynthRig rig;
    rig.loneCarrier (4);
    rig.synth.noteOn (1, 69, 1.0f);
    const auto out = rig.render (4800);
    EXPECT_LE (peak (out), 0.2f);
    EXPECT_GT (peak (out), 0.19f);
    double mean = 0.0;
    for (float v : out)
        mean += v;
    EXPECT_NEAR (mean / (double) out.size(), 0.0, 0.01);
}

TEST (Voice, VelocityFactors)
{
    // The cases fit factor = 1 − sensitivity × (1 − velocity). For example, sensitivity 0.5 and
    // velocity 0.5 give 1 − 0.5 × 0.5 = 0.75.
    const struct { float sensitivity, velocity, factor; } cases[] = {
        { 1.0f, 0.5f, 0.5f }, { 0.0f, 0.1f, 1.0f }, { 0.5f, 0.5f, 0.75f }, { 0.25f, 0.0f, 0.75f }, { 1.0f, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SynthRig rig;
        rig.loneCarrier();
        rig.params().op[0].velSens = c.sensitivity;
        rig.params().op[5].velSens = 0.0f;
        rig.synth.noteOn (1, 69, c.velocity);
        EXPECT_FLOAT_EQ (rig.voice().getVelocityFactor (0), c.factor);
        EXPECT_EQ (rig.voice().getVelocityFactor (5), 1.0f); // operator 6 ignores velocity
        EXPECT_NEAR (peak (rig.render (4800)), 0.2f * c.factor, 1e-5f);
    }
}

TEST (Voice, OperatorGainZeroRemovesTheOperatorFromSumAndModulation)
{
    SynthRig rig;
    rig.loneCarrier();
    rig.params().op[1].ratio = 4.0f;
    rig.params().op[1].level = 1.0f;
    rig.params().op[1].gain = 0.0f;
    // The modulator routes fully into the carrier, but with gain 0 it leaves the carrier a pure
    // sine and puts nothing at its own 1760 Hz.
    rig.params().matrix[1][0] = 1.0f;
    rig.synth.noteOn (1, 69, 1.0f);
    const auto out = rig.render ((int) rate);
    EXPECT_NEAR (FmReference::amplitudeAt (out, 440.0, rate), 0.2, 1e-4);
    EXPECT_LT (FmReference::amplitudeAt (out, 1760.0, rate), 1e-6);
}

TEST (Voice, PitchWheelBendsAnOctaveEitherWay)
{
    const struct { int wheel; float ratio; } cases[] = { { 0, 0.5f }, { 8192, 1.0f }, { 16383, 2.0f } };
    for (const auto& c : cases)
    {
        SynthRig rig;
        rig.loneCarrier();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::pitchWheel (1, c.wheel), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
        // One sample is played so the wheel and the note take effect; after the 999 more below,
        // the voice has run 1000 samples.
        rig.play (midi, 1);
        EXPECT_EQ (rig.voice().getPitchBendRatio(), c.ratio);
        rig.render (999);
        // For example, at ratio 1 this is 440 × 2^24 / 48000 ≈ 153791.4, truncated to 153791.
        const auto increment = (uint32_t) (int64_t) (440.0 * c.ratio * 16777216.0 / rate);
        EXPECT_EQ (rig.voice().getPhase (0), (uint32_t) (1000u * increment)) << c.wheel;
    }

    SynthRig rig;
    rig.voice().pitchWheelMoved (8192 + 4096);
    // Above the centre the wheel divides by 8191, so 4096 up gives 2^(4096/8191), just over half
    // an octave.
    EXPECT_FLOAT_EQ (rig.voice().getPitchBendRatio(), std::pow (2.0f, 4096.0f / 8191.0f));
}

TEST (Voice, FineTuneAndRatioSetThePhaseIncrement)
{
    SynthRig rig;
    rig.loneCarrier();
    rig.params().op[0].ratio = 3.0f;
    rig.params().op[0].fine = -50.0f;
    rig.synth.noteOn (1, 69, 1.0f);
    rig.render (100);
    // Ratio 3 with −50 cents gives 1320 × 2^(−50/1200) ≈ 1282 Hz. The tolerance of 100 lets the
    // voice's own rounding of the increment differ by up to one per sample.
    const double f = 440.0 * 3.0 * std::pow (2.0, -50.0 / 1200.0);
    const auto increment = (uint32_t) (f * 16777216.0 / rate);
    EXPECT_NEAR ((double) rig.voice().getPhase (0), 100.0 * increment, 100.0);
}

TEST (Voice, GlideLandsExactlyOnTheNewFrequency)
{
    SynthRig rig;
    rig.loneCarrier();
    rig.setMono (true);
    rig.params().glide = 0.2f;
    juce::MidiBuffer first;
    first.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
    rig.play (first, 64);

    juce::MidiBuffer second;
    second.addEvent (juce::MidiMessage::noteOn (1, 81, 1.0f), 0);
    rig.play (second, 1);
    auto& voice = rig.voice();
    // Note 81 is an octave above note 69, so the target is 880 Hz, and a glide of 0.2 s at 48000
    // gives 9600 steps.
    EXPECT_EQ (voice.getGlide (0).glideTarget, 880.0f);
    EXPECT_EQ (voice.getGlide (0).glideSteps, 9600);

    // The one sample already played plus these 4799 make 4800 steps, half the glide.
    rig.render (4799);
    // Exponential: halfway in time is the geometric middle (a linear glide would be at 660 Hz);
    // the single-precision factor, applied 4800 times, strays by a few parts in 10^4.
    EXPECT_NEAR (voice.getGlide (0).glideCurrent, 440.0 * std::sqrt (2.0), 0.3);
    // After 9599 steps, one step is left and the value is not yet exactly the target; the final
    // step must set it to exactly 880.
    rig.render (4799);
    EXPECT_NE (voice.getGlide (0).glideCurrent, 880.0f);
    EXPECT_EQ (voice.getGlide (0).glideStepsLeft, 1);
    rig.render (1);
    EXPECT_EQ (voice.getGlide (0).glideCurrent, 880.0f);
    EXPECT_EQ (voice.getGlide (0).glideStepsLeft, 0);

    const auto before = voice.getPhase (0);
    rig.render (10);
    // Once the glide ends, the phase advances by the 880 Hz increment, 307582 per sample.
    EXPECT_EQ (voice.getPhase (0) - before, 10u * (uint32_t) (880.0 * 16777216.0 / rate));
}

TEST (Voice, PolyStartsNeverGlide)
{
    SynthRig rig (2);
    rig.loneCarrier();
    rig.params().glide = 0.2f;
    rig.synth.noteOn (1, 69, 1.0f);
    rig.render (64);
    rig.synth.noteOn (1, 81, 1.0f);
    // Without mono, neither voice has glide steps pending, even though glide is set.
    for (int v = 0; v < 2; ++v)
        EXPECT_EQ (rig.voice (v).getGlide (0).glideStepsLeft, 0);
}

TEST (Voice, DriftStaysWithinFiftyCentsTimesTheAmount)
{
    for (float drift : { 1.0f, 0.4f })
    {
        SynthRig rig;
        rig.loneCarrier();
        rig.params().drift = drift;
        rig.synth.noteOn (1, 69, 1.0f);
        // For drift 1, the targets stay within 2^(±50/1200), about ±2.9%.
        const float low = std::pow (2.0f, -50.0f * drift / 1200.0f);
        const float high = std::pow (2.0f, 50.0f * drift / 1200.0f);
        // The detune moves by single-precision steps of about 1e-7 on a value near 1, so
        // it may pass its target by the rounding of up to 5 s x 48000 steps.
        const float margin = 240000.0f * std::pow (2.0f, -24.0f);
        float smallest = 2.0f, largest = 0.0f;
        // 9000 blocks of 64 samples make 12 seconds.
        for (int block = 0; block < 48000 * 12 / 64; ++block)
        {
            rig.render (64);
            for (int k = 0; k < 6; ++k)
            {
                const float d = rig.voice().getDrift (k).driftCurrent;
                const float target = rig.voice().getDrift (k).driftTarget;
                ASSERT_GE (target, low);
                ASSERT_LE (target, high);
                ASSERT_GE (d, low - margin);
                ASSERT_LE (d, high + margin);
                smallest = std::min (smallest, d);
                largest = std::max (largest, d);
            }
        }
        // Over twelve seconds the detune wanders through much of its range.
        EXPECT_LT (smallest, std::pow (2.0f, -15.0f * drift / 1200.0f));
        EXPECT_GT (largest, std::pow (2.0f, 15.0f * drift / 1200.0f));
    }

    // With drift left at the rig's default, the detune stays at 1 and the phase is exactly 4800
    // plain increments.
    SynthRig rig;
    rig.loneCarrier();
    rig.synth.noteOn (1, 69, 1.0f);
    rig.render (4800);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (rig.voice().getDrift (k).driftCurrent, 1.0f);
    EXPECT_EQ (rig.voice().getPhase (0), 4800u * (uint32_t) (440.0 * 16777216.0 / rate));
}

TEST (Voice, ReleaseKeepsTheVoiceUntilTheEnvelopesAreIdle)
{
    SynthRig rig;
    rig.loneCarrier();
    for (auto& op : rig.params().op)
        op.release = 0.01f;
    rig.synth.noteOn (1, 69, 1.0f);
    // A release of 0.01 s is 480 samples. Partway through the release the tail still sounds, and
    // 10 samples past its end the voice is free.
    rig.render (480);
    rig.synth.noteOff (1, 69, 1.0f, false); // no tail-off asked: the envelopes still release
    EXPECT_TRUE (rig.voice().isVoiceActive());
    const auto tail = rig.render (240);
    EXPECT_GT (peak (tail, 200), 0.05f);
    rig.render (480 - 240 + 10);
    EXPECT_FALSE (rig.voice().isVoiceActive());
    EXPECT_FALSE (rig.voice().isStarted());
}

TEST (Voice, SilentLevelsStillKeepTheVoiceBusy)
{
    SynthRig rig;
    for (auto& op : rig.params().op)
        op = OperatorParameters { 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0.001f, 1.0f, 1.0f, 0.001f };
    rig.synth.noteOn (1, 69, 1.0f);
    EXPECT_EQ (peak (rig.render (4800)), 0.0f);
    EXPECT_TRUE (rig.voice().isVoiceActive());
    rig.synth.noteOff (1, 69, 1.0f, true);
    rig.render (10);
    EXPECT_TRUE (rig.voice().isVoiceActive());
    rig.render (100);
    EXPECT_FALSE (rig.voice().isVoiceActive());
}

TEST (Voice, HardResetSilencesAtOnceWithTheKeyStillHeld)
{
    SynthRig rig;
    rig.loneCarrier();
    rig.synth.noteOn (1, 69, 1.0f);
    rig.render (480);
    // hardReset zeroes the note gain, phases and envelopes at once, without the key being
    // released.
    rig.voice().hardReset();
    EXPECT_FALSE (rig.voice().isVoiceActive());
    EXPECT_EQ (rig.voice().getNoteGain(), 0.0f);
    EXPECT_EQ (peak (rig.render (480)), 0.0f);
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ (rig.voice().getPhase (k), 0u);
        EXPECT_FALSE (rig.voice().getEnvelope (k).isActive());
    }

    rig.synth.noteOn (1, 69, 1.0f); // a new note sounds again, from a fresh start
    EXPECT_NEAR (peak (rig.render (480)), 0.2f, 1e-5f);
}

TEST (Voice, FeedbackModulatesOperatorSixByItsPreviousOutput)
{
    SynthRig rig;
    rig.loneCarrier();
    rig.params().op[0].level = 0.0f;
    rig.params().op[5].level = 1.0f;
    rig.params().feedback = 1.0f;
    rig.synth.noteOn (1, 69, 1.0f);
    const auto out = rig.render (200);

    // Recompute operator 6 from its previous output, with the test's own sine.
    const auto table = FmReference::sineTable();
    const auto increment = (uint32_t) (440.0 * 16777216.0 / rate);
    float last = 0.0f;
    for (size_t i = 0; i < out.size(); ++i)
    {
        // The model takes operator 6's envelope as 0 on the first sample and 1 afterwards, and
        // expects the output to be its value scaled by 0.2.
        const float e = i == 0 ? 0.0f : 1.0f;
        const auto phase = (uint32_t) i * increment + (uint32_t) (int64_t) (last * 41943040.0f);
        last = FmReference::sine (table, phase) * e;
        ASSERT_EQ (out[i], 0.2f * last) << i;
    }
}
} // namespace
