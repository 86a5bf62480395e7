/*
 * Checks PatchRandomiser::repairPatch directly on a processor's parameter state. The fixture
 * writes parameters in plain units, and setOperator fills every field of an operator with distinct
 * values, so an operator that is moved can be traced to its new number. The first test renumbers
 * sounding operators and checks their fields, routes and cleared slots. The others use HostView to
 * assert that repair writes nothing when the sounding operators are already lowest, when no
 * operator has a level, or when all six sound.
 */
#include "tests/processor/randomiser/PatchReading.h"
#include "processor/PatchRandomiser.h"

#include <gtest/gtest.h>

namespace
{
using namespace ParameterIds;

class PatchRepair : public ::testing::Test
{
protected:
    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void setOperator (int n, float levelValue, float ratioValue, float attackValue, float velValue, int shapeValue)
    {
        set (op (n, level), levelValue);
        set (op (n, ratio), ratioValue);
        // Fine 12 and gain -6 are not zero, so a moved operator shows them at its new slot and a
        // vacated slot shows them cleared to 0.
        set (op (n, fine), 12.0f);
        set (op (n, gain), -6.0f);
        set (op (n, attack), attackValue);
        set (op (n, decay), 0.7f);
        set (op (n, sustain), 0.4f);
        set (op (n, release), 1.5f);
        // Only operators below numOperators are given a vel value here. After operator 6 moves to
        // 3, slot 3 reads vel 1.0.
        if (n < numOperators)
            set (op (n, vel), velValue);
        set (op (n, shape), static_cast<float> (shapeValue));
    }

    KelvraAudioProcessor processor;
    PatchReading patch { processor };
};

// Carrier 3 with modulator 5 on it and 6 on 5, a route between two silent
// operators and feedback: 3, 5, 6 become 1, 2, 3.
TEST_F (PatchRepair, MovesTheSoundingOperatorsToTheLowestNumbers)
{
    set (op (1, level), 0.0f);
    setOperator (3, 0.8f, 2.0f, 0.1f, 0.5f, 1);
    setOperator (5, 0.0f, 4.0f, 0.2f, 0.9f, 2);
    setOperator (6, 0.0f, 7.0f, 0.3f, 0.0f, 3);
    set (mod (5, 3), 0.45f);
    set (mod (6, 5), 0.3f);
    // This route runs between two silent operators, so the repair drops it, and the feedback is
    // cleared because not all six sound.
    set (mod (4, 2), 0.6f);
    set (feedback, 0.35f);

    PatchRandomiser::repairPatch (processor.valueTreeState);

    struct Expected { int n; ParameterIds::OperatorField field; float value; };
    for (const auto& e : { Expected { 1, level, 0.8f }, { 1, ratio, 2.0f }, { 1, attack, 0.1f }, { 1, vel, 0.5f }, { 1, shape, 1.0f },
                           { 1, fine, 12.0f }, { 1, gain, -6.0f }, { 1, decay, 0.7f }, { 1, sustain, 0.4f }, { 1, release, 1.5f },
                           { 2, level, 0.0f }, { 2, ratio, 4.0f }, { 2, attack, 0.2f }, { 2, vel, 0.9f }, { 2, shape, 2.0f },
                           { 3, level, 0.0f }, { 3, ratio, 7.0f }, { 3, attack, 0.3f }, { 3, vel, 1.0f }, { 3, shape, 3.0f },
                           { 5, level, 0.0f }, { 5, fine, 0.0f }, { 5, gain, 0.0f }, { 5, shape, 0.0f }, { 5, ratio, 4.0f },
                           { 6, shape, 0.0f }, { 6, ratio, 7.0f } })
        EXPECT_NEAR (patch.op (e.n, e.field), e.value, 1e-3f) << ParameterIds::op (e.n, e.field);

    for (int i = 2; i <= numOperators; ++i)
        for (int j = 1; j < i; ++j)
        {
            // 5 on 3 becomes 2 on 1, and 6 on 5 becomes 3 on 2; every other depth, including the
            // old 4 on 2, must be 0.
            const auto expected = i == 2 && j == 1 ? 0.45f : i == 3 && j == 2 ? 0.3f : 0.0f;
            EXPECT_NEAR (patch.depth (i, j), expected, 1e-6f) << mod (i, j);
        }
    EXPECT_EQ (patch.plain (feedback), 0.0f);
}

TEST_F (PatchRepair, WritesNothingWhenTheSoundingOperatorsAreAlreadyLowest)
{
    set (op (1, level), 0.9f);
    set (mod (2, 1), 0.5f);
    set (mod (5, 3), 0.5f); // 3 is silent, so 5 is too
    set (feedback, 0.2f);
    HostView host (processor);

    // Operators 1 and 2 already hold the lowest numbers, so neither the route from silent 3 nor
    // the feedback is written.
    PatchRandomiser::repairPatch (processor.valueTreeState);

    EXPECT_EQ (host.changes, 0);
}

TEST_F (PatchRepair, LeavesAPatchWithoutCarriersAlone)
{
    set (op (1, level), 0.0f);
    // With no operator left with a level there is no carrier, so the route 4 on 2 is kept and
    // nothing is written.
    set (op (4, level), 0.0f);
    set (mod (4, 2), 0.5f);
    HostView host (processor);

    PatchRandomiser::repairPatch (processor.valueTreeState);

    EXPECT_EQ (host.changes, 0);
}

TEST_F (PatchRepair, KeepsFeedbackWhenAllSixSound)
{
    for (int n = 1; n <= numOperators; ++n)
        set (op (n, level), 0.5f);
    set (feedback, 0.3f);
    HostView host (processor);

    // All six sound, so nothing moves and the feedback stays at 0.3.
    PatchRandomiser::repairPatch (processor.valueTreeState);

    EXPECT_EQ (host.changes, 0);
    EXPECT_NEAR (patch.plain (feedback), 0.3f, 1e-6f);
}
} // namespace
