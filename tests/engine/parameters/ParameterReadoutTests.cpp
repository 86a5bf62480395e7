/*
 * Tests of ParameterReadout. connect() asks a lookup for each parameter id and keeps the pointers
 * it gets back, and readInto() copies their values, converted, into VoiceParameters, the
 * synthesiser and the effects chain. RawValues answers the lookup by creating a zeroed atomic per
 * id on demand and counting the requests, with an optional filter that returns null. Targets
 * bundles the three destinations. The tests cover the pointer mapping, value conversions, gain
 * silence thresholds and play mode, and they check that ids without a pointer leave their targets
 * untouched.
 */
#include "engine/parameters/ParameterReadout.h"
#include "engine/synth/Synthesiser.h"
#include "engine/effects/EffectsChain.h"
#include "tests/engine/effects/EffectProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// The order must follow ParameterIds::OperatorField, since tests cast the index to that enum.
const char* const suffixes[] { "ratio", "fine", "gain", "vel", "level", "attack", "decay", "sustain", "release", "shape" };
// The order must follow ParameterIds::Global, which tests cast the index to.
const char* const globalIds[] { "mode", "glide", "drift", "chorus_type", "chorus_mix", "reverb_mix", "reverb_size", "master_out", "op_6_feedback" };

juce::String opId (int n, const char* suffix) { return "op_" + juce::String (n) + "_" + suffix; }
juce::String modId (int i, int j) { return "mod_" + juce::String (i) + "_" + juce::String (j); }

// Raw values of their own for the parameters the read-out asks for, except
// those the filter leaves out: no parameter state is involved.
struct RawValues
{
    // The default filter keeps every id.
    explicit RawValues (std::function<bool (const juce::String&)> keeps = [] (const juce::String&) { return true; })
        : kept (std::move (keeps))
    {
    }

    ParameterReadout::Lookup lookup()
    {
        return [this] (const juce::String& id) -> std::atomic<float>* {
            ++asked;
            if (! kept (id))
                return nullptr;
            // try_emplace creates the zeroed entry once; std::map never moves its nodes, so the
            // returned pointer stays valid as more ids are added.
            return &values.try_emplace (id, 0.0f).first->second;
        };
    }

    // map::at throws for an id that was never asked for or was filtered out.
    void set (const juce::String& id, float value) { values.at (id).store (value); }

    std::function<bool (const juce::String&)> kept;
    std::map<juce::String, std::atomic<float>> values;
    int asked = 0;
};

// The targets of one block's read-out.
struct Targets
{
    HeldNoteList heldNotes;
    // heldNotes is declared before synth, so it is constructed before synth takes it.
    quor::Synthesiser synth { heldNotes };
    EffectsChain effects;
    EffectsChainProbe effectsProbe { effects };
    VoiceParameters voices;
};

// Decibels to linear gain: -6 dB gives about 0.501, and -60 dB gives 0.001.
float gainOf (float dB) { return std::pow (10.0f, dB * 0.05f); }
} // namespace

TEST (ParameterReadout, TakesThePointerOfEveryParameterIntoItsPlace)
{
    RawValues raw;
    ParameterReadout readout;
    readout.connect (raw.lookup());
    // 6×10 operator ids less operator 6's vel, plus 15 lower-triangle matrix ids, plus 9 globals:
    // 59 + 15 + 9 = 83.
    EXPECT_EQ (raw.asked, 83);
    ASSERT_EQ (raw.values.size(), 83u);

    for (int n = 1; n <= 6; ++n)
        for (int field = 0; field < 10; ++field)
        {
            auto* expected = n == 6 && field == ParameterIds::vel ? nullptr : &raw.values.at (opId (n, suffixes[field]));
            EXPECT_EQ (readout.operatorParam (n, (ParameterIds::OperatorField) field), expected) << n << " " << suffixes[field];
        }

    // Only entries with j < i get a pointer.
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j)
            EXPECT_EQ (readout.modParam (i, j), j < i ? &raw.values.at (modId (i, j)) : nullptr) << i << " " << j;

    for (int g = 0; g < 9; ++g)
        EXPECT_EQ (readout.globalParam ((ParameterIds::Global) g), &raw.values.at (globalIds[g])) << globalIds[g];
}

TEST (ParameterReadout, CopiesEachValueIntoItsFieldConverted)
{
    RawValues raw;
    ParameterReadout readout;
    readout.connect (raw.lookup());

    // Shapes arrive as floats and round half away from zero.
    const float shapes[] { 0.49f, 1.5f, 2.5f, 3.2f, 3.5f, 4.0f };
    // 1.5, 2.5 and 3.5 go up to 2, 3 and 4, while 0.49 and 3.2 go down.
    const int roundedShapes[] { 0, 2, 3, 3, 4, 4 };
    for (int n = 1; n <= 6; ++n)
    {
        const auto x = (float) n;
        raw.set (opId (n, "ratio"), x + 0.25f);
        raw.set (opId (n, "fine"), -10.0f * x);
        raw.set (opId (n, "gain"), -6.0f * x);
        if (n < 6)
            raw.set (opId (n, "vel"), 0.1f * x);
        raw.set (opId (n, "level"), 0.05f * x);
        raw.set (opId (n, "attack"), 0.01f * x);
        raw.set (opId (n, "decay"), 0.2f * x);
        raw.set (opId (n, "sustain"), 0.15f * x);
        raw.set (opId (n, "release"), 0.3f * x);
        raw.set (opId (n, "shape"), shapes[n - 1]);
    }
    for (int i = 2; i <= 6; ++i)
        for (int j = 1; j < i; ++j)
            raw.set (modId (i, j), 0.01f * (float) (10 * i + j));
    raw.set ("op_6_feedback", 0.7f);
    raw.set ("glide", 0.3f);
    raw.set ("drift", 0.4f);
    raw.set ("master_out", -12.0f);
    raw.set ("reverb_size", 3.5f);
    raw.set ("reverb_mix", 0.2f);
    raw.set ("chorus_type", 2.0f);
    raw.set ("chorus_mix", 0.3f);

    Targets t;
    readout.readInto (t.voices, t.synth, t.effects);

    for (int n = 1; n <= 6; ++n)
    {
        SCOPED_TRACE (n);
        const auto x = (float) n;
        const auto& op = t.voices.op[(size_t) (n - 1)];
        EXPECT_EQ (op.ratio, x + 0.25f);
        EXPECT_EQ (op.fine, -10.0f * x);
        // Exact equality, so the readout's dB conversion must give the same float as gainOf.
        EXPECT_EQ (op.gain, gainOf (-6.0f * x));
        EXPECT_EQ (op.velSens, n < 6 ? 0.1f * x : 0.0f); // operator 6 keeps the sound's 0
        EXPECT_EQ (op.level, 0.05f * x);
        EXPECT_EQ (op.attack, 0.01f * x);
        EXPECT_EQ (op.decay, 0.2f * x);
        EXPECT_EQ (op.sustain, 0.15f * x);
        EXPECT_EQ (op.release, 0.3f * x);
        EXPECT_EQ (op.shape, roundedShapes[n - 1]);
    }
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j)
            EXPECT_EQ (t.voices.matrix[(size_t) (i - 1)][(size_t) (j - 1)], j < i ? 0.01f * (float) (10 * i + j) : 0.0f) << i << " " << j;
    EXPECT_EQ (t.voices.feedback, 0.7f);
    EXPECT_EQ (t.voices.glide, 0.3f);
    EXPECT_EQ (t.voices.drift, 0.4f);
    EXPECT_EQ (t.voices.master, gainOf (-12.0f));

    EXPECT_EQ (t.effectsProbe.reverb().decayTime.load(), 3.5f);
    EXPECT_EQ (t.effectsProbe.reverbMix(), 0.2f);
    EXPECT_EQ (t.effectsProbe.cachedChorusType(), 2);
    EXPECT_EQ (t.effectsProbe.chorus().rate, 9.75f);
    EXPECT_EQ (t.effectsProbe.chorusMix(), 0.3f);
}

// Each case uses fresh targets, so one case's result cannot leak into the next.
TEST (ParameterReadout, GainsFallSilentAtTheirOwnThresholds)
{
    RawValues raw;
    ParameterReadout readout;
    readout.connect (raw.lookup());

    // Operator gains: silent at -60 dB and below. Master: silent only below -100 dB,
    // which its range never reaches.
    struct Case { float operatorDb, operatorGain, masterDb, masterGain; };
    const Case cases[] {
        { 0.0f, 1.0f, 6.0f, gainOf (6.0f) },
        { -59.9f, gainOf (-59.9f), -60.0f, gainOf (-60.0f) },
        { -60.0f, 0.0f, -99.9f, gainOf (-99.9f) },
        { -75.0f, 0.0f, -100.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        raw.set ("op_3_gain", c.operatorDb);
        raw.set ("master_out", c.masterDb);
        Targets t;
        readout.readInto (t.voices, t.synth, t.effects);
        EXPECT_EQ (t.voices.op[2].gain, c.operatorGain) << c.operatorDb;
        EXPECT_EQ (t.voices.master, c.masterGain) << c.masterDb;
    }
    // The operator cutoff sits at a gain of 0.001: -59.9 dB stays just above it.
    EXPECT_GT (gainOf (-59.9f), 0.001f);
    EXPECT_NEAR (gainOf (-60.0f), 0.001f, 1e-9f);
}

TEST (ParameterReadout, PlayModeIsMonoAndLegatoAboveOneHalf)
{
    RawValues raw;
    ParameterReadout readout;
    readout.connect (raw.lookup());

    Targets t;
    t.heldNotes.append (1, 60, 0.5f);
    struct Case { float mode; bool mono; bool listKept; };
    // 0.5 is still polyphonic; 0.51 switches mode and empties the list, and 1.0 finds it still
    // empty because nothing refills it.
    for (const auto& c : { Case { 0.0f, false, true }, Case { 0.5f, false, true }, Case { 0.51f, true, false }, Case { 1.0f, true, false } })
    {
        raw.set ("mode", c.mode);
        readout.readInto (t.voices, t.synth, t.effects);
        EXPECT_EQ (t.synth.isMono(), c.mono) << c.mode;
        EXPECT_EQ (t.synth.isLegato(), c.mono) << c.mode;
        EXPECT_EQ (! t.heldNotes.isEmpty(), c.listKept) << c.mode; // a change of mode empties the held notes
    }
}

TEST (ParameterReadout, SkipsTheParametersItHasNoPointerFor)
{
    // Operator 2, the first matrix row and four globals have no parameter here.
    RawValues raw ([] (const juce::String& id) {
        return ! (id.startsWith ("op_2_") || id.startsWith ("mod_2_") || id == "mode" || id == "chorus_type" || id == "reverb_size"
                  || id == "master_out");
    });
    ParameterReadout readout;
    readout.connect (raw.lookup());
    // Drops the 10 op_2 ids, the single mod_2_1 id and 4 globals from 83, which leaves 68.
    EXPECT_EQ (raw.values.size(), 83u - 10u - 1u - 4u);
    EXPECT_EQ (readout.operatorParam (2, ParameterIds::ratio), nullptr);
    EXPECT_EQ (readout.globalParam (ParameterIds::Global::mode), nullptr);

    for (int n : { 1, 3 })
        raw.set (opId (n, "ratio"), 3.0f);
    raw.set (modId (3, 2), 0.5f);
    raw.set ("glide", 0.9f);
    raw.set ("chorus_mix", 0.4f);

    // Values set beforehand for the ids with no pointer must survive readInto.
    Targets t;
    t.synth.setMono (true);
    t.voices.op[1].ratio = 7.0f;
    t.voices.op[1].shape = 3;
    t.voices.matrix[1][0] = 0.25f;
    t.voices.master = 0.5f;
    t.effects.setReverbDecayTime (4.0f);
    readout.readInto (t.voices, t.synth, t.effects);

    EXPECT_EQ (t.voices.op[0].ratio, 3.0f);
    EXPECT_EQ (t.voices.op[2].ratio, 3.0f);
    EXPECT_EQ (t.voices.matrix[2][1], 0.5f);
    EXPECT_EQ (t.voices.glide, 0.9f);
    EXPECT_EQ (t.effectsProbe.chorusMix(), 0.4f);

    EXPECT_EQ (t.voices.op[1].ratio, 7.0f);
    EXPECT_EQ (t.voices.op[1].shape, 3);
    EXPECT_EQ (t.voices.matrix[1][0], 0.25f);
    EXPECT_EQ (t.voices.master, 0.5f);
    EXPECT_TRUE (t.synth.isMono());
    EXPECT_EQ (t.effectsProbe.reverb().decayTime.load(), 4.0f);
    // With chorus_type unconnected, the cached type is expected to stay 0.
    EXPECT_EQ (t.effectsProbe.cachedChorusType(), 0);
}
