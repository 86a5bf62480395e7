// One scripted randomisation per kind of patch, and the edges of the draws that
// choose the kind and the chorus type.

#include "tests/processor/randomiser/PatchReading.h"
#include "tests/processor/randomiser/ScriptedDraws.h"
#include "processor/PatchRandomiser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace ParameterIds;
using PatchRandomiser::PatchClass;
using Script = std::deque<ScriptedDraws::Draw>;

struct Value
{
    juce::String id;
    float plain;
};

void expectValues (KelvraAudioProcessor& processor, std::initializer_list<Value> values)
{
    const PatchReading patch (processor);
    for (const auto& v : values)
        EXPECT_NEAR (patch.plain (v.id), v.plain, 1e-4f) << v.id;
}

void setPlain (KelvraAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Leftovers of an earlier sound that the randomiser has to overwrite or clear.
void setUpAnEarlierSound (KelvraAudioProcessor& processor)
{
    for (int n = 1; n <= numOperators; ++n)
    {
        setPlain (processor, op (n, level), 0.5f);
        setPlain (processor, op (n, fine), 12.0f);
        setPlain (processor, op (n, gain), -6.0f);
        setPlain (processor, op (n, shape), 4.0f);
    }
    setPlain (processor, mod (4, 2), 0.6f);
    setPlain (processor, mode, 1.0f);
    setPlain (processor, glide, 0.5f);
    setPlain (processor, chorusType, 2.0f);
    setPlain (processor, feedback, 0.9f);
}

// Randomises with a script that has to be used up to the last draw.
PatchRandomiser::Outcome randomiseWith (KelvraAudioProcessor& processor, Script script)
{
    ScriptedDraws draws (std::move (script));
    const auto outcome = PatchRandomiser::randomisePatch (processor, draws);
    EXPECT_EQ (draws.remaining(), 0u) << "draws left over";
    return outcome;
}

// A processor with an earlier sound that the randomiser has to overwrite or clear.
class ScriptedPatch : public ::testing::Test
{
protected:
    ScriptedPatch() { setUpAnEarlierSound (processor); }
    KelvraAudioProcessor processor;
};

// Swells: carriers 2 and 1, modulator 3 on carrier 1. Carriers draw their ratio
// twice, the second time from the carrier table; shapes past 84 are a triangle or
// a saw.
Script swellScript()
{
    return {
        integer (100, 20),                                   // class 0
        integer (2, 1),                                      // two carrier draws
        integer (6, 1), real (0.5f),                         // operator 2, level 0.85
        integer (6, 0), real (0.2f),                         // operator 1, level 0.76
        boolean (false), boolean (false), boolean (false),   // 6, 5, 4: no
        boolean (true), integer (2, 1), real (0.6f),         // 3 on the second candidate (1), depth 0.1 + 0.5 * 0.6
                                                             // 2 is in use: no draw
        integer (9, 8), integer (6, 5),                      // operator 1: 8 discarded, carrier table entry 5: 3
        real (0.5f), real (0.25f), real (0.5f), real (0.4f), // carrier envelope
        real (0.5f),                                         // vel 0.65
        integer (100, 85), boolean (true),                   // triangle
        integer (9, 0), integer (6, 3),                      // operator 2: 0.5 discarded, entry 3: 2
        real (0.0f), real (0.75f), real (0.2f), real (0.8f),
        real (0.2f),                                         // vel 0.44
        integer (100, 99), boolean (false),                  // saw
        integer (9, 4),                                      // operator 3, a modulator: one draw, 4
        real (0.25f), real (0.5f), real (0.2f), real (0.5f), // modulator envelope
        real (0.0f),                                         // vel 0.3
        integer (100, 84),                                   // sine, no second draw
        real (0.4f),                                         // drift 0.08 + 0.35 * 0.4 (no mode or glide draw)
        real (0.2f),                                         // master -0.8 dB
        integer (100, 44),                                   // chorus I
        boolean (false),                                     // no chorus
        boolean (true), real (0.5f), real (0.5f),            // reverb mix 0.5, size 4 * 0.5 + 2
    };
}

TEST_F (ScriptedPatch, SwellRatiosFromTheCarrierTableAndItsOwnEnvelopes)
{
    const auto outcome = randomiseWith (processor, swellScript());
    EXPECT_EQ (outcome.patchClass, PatchClass::swell);
    EXPECT_EQ (outcome.carriers, std::vector<int> ({ 2, 1 }));
    EXPECT_EQ (outcome.usedOperators, std::vector<int> ({ 2, 1, 3 }));
    expectValues (processor, {
        { op (1, level), 0.76f }, { op (1, ratio), 3.0f }, { op (1, fine), 0.0f }, { op (1, gain), 0.0f },
        { op (1, attack), 1.45f }, { op (1, decay), 1.5f }, { op (1, sustain), 0.85f }, { op (1, release), 2.0f },
        { op (1, vel), 0.65f }, { op (1, shape), 1.0f },
        { op (2, level), 0.85f }, { op (2, ratio), 2.0f }, { op (2, attack), 0.35f }, { op (2, decay), 2.5f },
        { op (2, sustain), 0.76f }, { op (2, release), 3.0f }, { op (2, vel), 0.44f }, { op (2, shape), 2.0f },
        { op (3, level), 0.0f }, { op (3, ratio), 4.0f }, { op (3, attack), 0.65f }, { op (3, decay), 1.9f },
        { op (3, sustain), 0.51f }, { op (3, release), 1.9f }, { op (3, vel), 0.3f }, { op (3, shape), 0.0f },
        { op (4, level), 0.0f }, { op (5, fine), 0.0f }, { op (6, gain), 0.0f }, { op (6, shape), 0.0f },
        { mod (3, 1), 0.4f }, { mod (4, 2), 0.0f }, { mod (3, 2), 0.0f },
        { mode, 0.0f }, { glide, 0.0f }, { drift, 0.22f }, { masterOut, -0.8f }, { chorusType, 0.0f },
        { chorusMix, 0.0f }, { reverbMix, 0.5f }, { reverbSize, 4.0f }, { feedback, 0.0f },
    });
}

// Keys: carrier 1 with modulator 6 on it, which the repair moves to 2. Shapes past
// 64 are any of the first four; operator 6 draws its feedback after its shape.
Script keysScript()
{
    return {
        integer (100, 70),                                   // class 2, its lowest draw
        integer (3, 0),                                      // one carrier draw
        integer (6, 0), real (0.5f),                         // operator 1, level 0.85
        boolean (true), integer (1, 0), real (0.5f),         // 6 on 1, depth 0.15 + 0.6 * 0.5
        boolean (false), boolean (false), boolean (false), boolean (false),
        integer (9, 1),                                      // operator 1: ratio 1, one draw
        real (0.2f), real (0.5f), real (0.25f), real (0.5f), // carrier envelope
        real (0.5f),                                         // vel 0.65
        integer (100, 64),                                   // sine
        integer (9, 2),                                      // operator 6: ratio 2
        real (0.6f), real (0.25f), real (0.8f), real (0.75f), // modulator envelope; no vel draw
        integer (100, 65), integer (4, 3),                   // square
        real (0.6f),                                         // feedback 0.3, lost when 6 moves
        real (0.8f),                                         // drift 0.25 * 0.8 (no mode or glide draw)
        real (0.9f),                                         // master -0.1 dB
        integer (100, 45),                                   // chorus II
        boolean (true), real (0.3f),                         // chorus mix 0.3
        boolean (true), real (0.25f), real (0.55f),          // reverb mix 0.25, size 4 * 0.55 + 0.8
    };
}

TEST_F (ScriptedPatch, KeysEnvelopesAndTheModulatorOfOperatorSixMovedDown)
{
    const auto outcome = randomiseWith (processor, keysScript());
    EXPECT_EQ (outcome.patchClass, PatchClass::keys);
    EXPECT_EQ (outcome.usedOperators, std::vector<int> ({ 1, 6 }));
    expectValues (processor, {
        { op (1, level), 0.85f }, { op (1, ratio), 1.0f }, { op (1, attack), 0.012f }, { op (1, decay), 1.1f },
        { op (1, sustain), 0.4f }, { op (1, release), 0.6f }, { op (1, vel), 0.65f }, { op (1, shape), 0.0f },
        { op (2, level), 0.0f }, { op (2, ratio), 2.0f }, { op (2, attack), 0.026f }, { op (2, decay), 0.8f },
        { op (2, sustain), 0.2f }, { op (2, release), 0.8f }, { op (2, shape), 3.0f },
        { op (2, vel), 1.0f }, // operator 6 has none to bring
        { op (6, level), 0.0f }, { op (6, shape), 0.0f },
        { mod (2, 1), 0.45f }, { mod (6, 1), 0.0f },
        { mode, 0.0f }, { glide, 0.0f }, { drift, 0.2f }, { masterOut, -0.1f }, { chorusType, 1.0f },
        { chorusMix, 0.3f }, { reverbMix, 0.25f }, { reverbSize, 3.0f }, { feedback, 0.0f },
    });
}

// A lead with all six operators: carriers 1 to 3, modulators 6 on 3, 5 on 1 and
// 4 on 2; one envelope row for carriers and modulators; mono with glide.
Script leadScript()
{
    return {
        integer (100, 85),                                   // class 3, its lowest draw
        integer (3, 2),                                      // three carrier draws
        integer (6, 0), real (0.0f),                         // operator 1, level 0.7
        integer (6, 1), real (0.5f),                         // operator 2, level 0.85
        integer (6, 2), real (0.9f),                         // operator 3, level 0.97
        boolean (true), integer (3, 2), real (0.2f),         // 6 on 3, depth 0.27
        boolean (true), integer (3, 0), real (0.6f),         // 5 on 1, depth 0.51
        boolean (true), integer (3, 1), real (0.4f),         // 4 on 2, depth 0.39
                                                             // 3 and 2 are in use
        integer (9, 1), real (0.5f), real (0.3f), real (0.5f), real (0.25f), real (0.4f), integer (100, 64),
        integer (9, 2), real (0.0f), real (0.8f), real (0.25f), real (0.75f), real (0.9f), integer (100, 65), integer (4, 2),
        integer (9, 8), real (0.1f), real (0.5f), real (0.9f), real (0.5f), real (0.1f), integer (100, 99), integer (4, 1),
        integer (9, 3), real (0.2f), real (0.1f), real (0.0f), real (0.9f), real (0.3f), integer (100, 10),
        integer (9, 5), real (0.7f), real (0.6f), real (0.6f), real (0.1f), real (0.7f), integer (100, 80), integer (4, 0),
        integer (9, 6), real (0.3f), real (0.2f), real (0.4f), real (0.6f), integer (100, 70), integer (4, 3),
        real (0.7f),                                         // feedback 0.35, after operator 6's shape
        boolean (true),                                      // mono
        boolean (true), real (0.5f),                         // glide 0.02 + 0.28 * 0.5
        real (0.4f),                                         // drift 0.1
        real (0.3f),                                         // master -0.7 dB
        integer (100, 90),                                   // chorus I+II
        boolean (false),                                     // no chorus
        boolean (true), real (0.75f), real (0.05f),          // reverb mix 0.75, size 4 * 0.05 + 0.8
    };
}

TEST_F (ScriptedPatch, MonoLeadWithGlideAndAllSixOperatorsKeepsItsFeedback)
{
    setPlain (processor, mode, 0.0f);
    setPlain (processor, glide, 0.0f);
    const auto outcome = randomiseWith (processor, leadScript());
    EXPECT_EQ (outcome.patchClass, PatchClass::lead);
    EXPECT_EQ (outcome.usedOperators, std::vector<int> ({ 1, 2, 3, 6, 5, 4 }));
    // Attack 0.003 + 0.06 r1, decay 0.2 + r2, sustain 0.6 + 0.4 r3, release 0.05 + 0.8 r4 for all.
    expectValues (processor, {
        { op (1, level), 0.7f }, { op (1, ratio), 1.0f }, { op (1, attack), 0.033f }, { op (1, decay), 0.5f },
        { op (1, sustain), 0.8f }, { op (1, release), 0.25f }, { op (1, vel), 0.58f }, { op (1, shape), 0.0f },
        { op (2, level), 0.85f }, { op (2, ratio), 2.0f }, { op (2, attack), 0.003f }, { op (2, decay), 1.0f },
        { op (2, sustain), 0.7f }, { op (2, release), 0.65f }, { op (2, vel), 0.93f }, { op (2, shape), 2.0f },
        { op (3, level), 0.97f }, { op (3, ratio), 8.0f }, { op (3, attack), 0.009f }, { op (3, decay), 0.7f },
        { op (3, sustain), 0.96f }, { op (3, release), 0.45f }, { op (3, vel), 0.37f }, { op (3, shape), 1.0f },
        { op (4, level), 0.0f }, { op (4, ratio), 3.0f }, { op (4, attack), 0.015f }, { op (4, decay), 0.3f },
        { op (4, sustain), 0.6f }, { op (4, release), 0.77f }, { op (4, vel), 0.51f }, { op (4, shape), 0.0f },
        { op (5, level), 0.0f }, { op (5, ratio), 5.0f }, { op (5, attack), 0.045f }, { op (5, decay), 0.8f },
        { op (5, sustain), 0.84f }, { op (5, release), 0.13f }, { op (5, vel), 0.79f }, { op (5, shape), 0.0f },
        { op (6, level), 0.0f }, { op (6, ratio), 6.0f }, { op (6, attack), 0.021f }, { op (6, decay), 0.4f },
        { op (6, sustain), 0.76f }, { op (6, release), 0.53f }, { op (6, shape), 3.0f },
        { mod (6, 3), 0.27f }, { mod (5, 1), 0.51f }, { mod (4, 2), 0.39f }, { mod (6, 5), 0.0f },
        { feedback, 0.35f },
        { mode, 1.0f }, { glide, 0.16f }, { drift, 0.1f }, { masterOut, -0.7f }, { chorusType, 2.0f },
        { chorusMix, 0.0f }, { reverbMix, 0.75f }, { reverbSize, 1.0f },
    });
}

// The smallest patch of a class: carrier 1 alone, every later choice the plainest.
Script oneCarrierScript (int classDraw, PatchClass patchClass, int chorusDraw)
{
    const auto swell = patchClass == PatchClass::swell;
    Script script { integer (100, classDraw), integer (swell ? 2 : 3, 0), integer (6, 0), real (0.5f) };
    for (int j = numOperators; j >= 2; --j)
        script.push_back (boolean (false));
    script.push_back (integer (9, 1));
    if (swell)
        script.push_back (integer (6, 1));
    const auto envelopeDraws = patchClass == PatchClass::pluck ? 3 : 4;
    for (int i = 0; i < envelopeDraws + 1; ++i) // and the velocity
        script.push_back (real (0.5f));
    script.push_back (integer (100, 0));
    if (patchClass == PatchClass::lead)
        script.push_back (boolean (false)); // poly
    for (const auto& draw : { real (0.5f), real (0.5f), integer (100, chorusDraw), boolean (false), boolean (false) })
        script.push_back (draw);
    return script;
}

TEST (PatchClasses, ClassEdgesAt35And70And85)
{
    const struct { int draw; PatchClass patchClass; } cases[] {
        { 0, PatchClass::swell }, { 34, PatchClass::swell }, { 35, PatchClass::pluck }, { 69, PatchClass::pluck },
        { 70, PatchClass::keys }, { 84, PatchClass::keys }, { 85, PatchClass::lead }, { 99, PatchClass::lead },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("class draw " + std::to_string (c.draw));
        KelvraAudioProcessor processor;
        EXPECT_EQ (randomiseWith (processor, oneCarrierScript (c.draw, c.patchClass, 0)).patchClass, c.patchClass);
    }
}

TEST (PatchClasses, ChorusTypeEdgesAt45And90)
{
    const struct { int draw; float type; } cases[] { { 0, 0.0f }, { 44, 0.0f }, { 45, 1.0f }, { 89, 1.0f }, { 90, 2.0f }, { 99, 2.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("chorus draw " + std::to_string (c.draw));
        KelvraAudioProcessor processor;
        setPlain (processor, chorusType, std::fmod (c.type + 1.0f, 3.0f)); // another type before
        randomiseWith (processor, oneCarrierScript (50, PatchClass::pluck, c.draw));
        expectValues (processor, { { chorusType, c.type } });
    }
}
} // namespace
