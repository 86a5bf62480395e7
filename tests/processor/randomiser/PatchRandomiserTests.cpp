/*
 * Checks PatchRandomiser::randomisePatch in two ways: with ScriptedDraws, whose deque of draws
 * must be used up in exactly the order the randomiser asks for them, and with seeded RandomDraws
 * over many seeds. Every result is read back in plain units through PatchReading. The pluck script
 * is checked value by value and then reused with a different reverb ending. HostView confirms that
 * each write reaches the host after the state-replaced flag is up. expectPlayablePatch holds the
 * structural rules that any patch must keep, and the last two tests cover reseeding and
 * determinism.
 */
#include "tests/processor/randomiser/PatchReading.h"
#include "tests/processor/randomiser/ScriptedDraws.h"
#include "processor/PatchRandomiser.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace
{
using namespace ParameterIds;
using PatchRandomiser::PatchClass;

// A pluck patch: carrier 3 (drawn twice), modulator 5 on it; renumbered to 1 and 2.
std::deque<ScriptedDraws::Draw> pluckScript()
{
    // Later draws for the same carrier win: operator 3 is drawn twice and ends with level 0.7, not
    // 0.85. Its modulator's depth is 0.25 + 0.65 * 0.4 = 0.51, which is checked at (2, 1) after
    // renumbering.
    return {
        integer (100, 50),                                  // class 1
        integer (3, 1),                                     // two carrier draws
        integer (6, 2), real (0.5f),                        // operator 3, level 0.85
        integer (6, 2), real (0.0f),                        // operator 3 again, level 0.7
        boolean (false),                                    // 6: no
        boolean (true), integer (1, 0), real (0.4f),        // 5 on 3, depth 0.25 + 0.65 * 0.4
        boolean (false),                                    // 4: no; 3 is in use: no draw
        boolean (true),                                     // 2: no candidate below it
        integer (9, 3),                                     // operator 3: ratio 3
        real (0.5f), real (0.2f), real (0.6f),              // envelope, no sustain draw
        real (0.5f),                                        // vel 0.65
        integer (100, 70), integer (4, 3),                  // square
        integer (9, 0),                                     // operator 5: ratio 0.5
        real (0.125f), real (0.2f), real (0.5f),
        real (0.0f),                                        // vel 0.3
        integer (100, 10),                                  // sine
        real (0.4f),                                        // drift 0.1 (no mode or glide draw)
        real (0.5f),                                        // master -0.5 dB
        integer (100, 95),                                  // chorus I+II
        boolean (true), real (0.25f),                       // chorus mix
        boolean (true), real (0.5f), real (0.3f),           // reverb mix 0.5, size 0.8 + 1.2
    };
}

TEST (PatchRandomiser, DrawsInOrderAndWritesTheValuesOfTheirRanges)
{
    KelvraAudioProcessor processor;
    // Operator 4 stays unused, and the expectation further down shows its ratio of 7 is left as it
    // was.
    auto* unusedRatio = processor.valueTreeState.getParameter (op (4, ratio));
    unusedRatio->setValueNotifyingHost (unusedRatio->convertTo0to1 (7.0f));
    ScriptedDraws draws (pluckScript());

    const auto outcome = PatchRandomiser::randomisePatch (processor, draws);
    // Nothing left over proves that the script's order and count match the randomiser's calls.
    EXPECT_EQ (draws.remaining(), 0u);
    EXPECT_EQ (outcome.patchClass, PatchClass::pluck);
    EXPECT_EQ (outcome.carriers, std::vector<int> ({ 3 }));
    // The outcome names the operators as drawn (3 and 5), while the parameters are read at their
    // new numbers 1 and 2.
    EXPECT_EQ (outcome.usedOperators, std::vector<int> ({ 3, 5 }));

    const PatchReading patch (processor);
    struct Expected { int n; ParameterIds::OperatorField field; float value; };
    for (const auto& e : { Expected { 1, level, 0.7f }, { 1, ratio, 3.0f }, { 1, attack, 0.006f }, { 1, decay, 0.5f },
                           { 1, sustain, 0.0f }, { 1, release, 1.25f }, { 1, vel, 0.65f }, { 1, shape, 3.0f },
                           { 2, level, 0.0f }, { 2, ratio, 0.5f }, { 2, attack, 0.002f }, { 2, decay, 0.11f },
                           { 2, sustain, 0.0f }, { 2, release, 0.25f }, { 2, vel, 0.3f }, { 2, shape, 0.0f },
                           { 3, level, 0.0f }, { 5, level, 0.0f }, { 3, shape, 0.0f }, { 4, ratio, 7.0f } })
        EXPECT_NEAR (patch.op (e.n, e.field), e.value, 1e-4f) << ParameterIds::op (e.n, e.field);

    EXPECT_NEAR (patch.depth (2, 1), 0.51f, 1e-4f);
    for (int i = 3; i <= numOperators; ++i)
        for (int j = 1; j < i; ++j)
            EXPECT_EQ (patch.depth (i, j), 0.0f) << mod (i, j);

    struct ExpectedGlobal { juce::String id; float value; };
    // Draw 95 is at or above 90, so the chorus type is I+II (2). The reverb size is 0.8 + 4 * 0.3
    // = 2.
    for (const auto& e : { ExpectedGlobal { mode, 0.0f }, { glide, 0.0f }, { drift, 0.1f }, { masterOut, -0.5f },
                           { chorusType, 2.0f }, { chorusMix, 0.25f }, { reverbMix, 0.5f }, { reverbSize, 2.0f },
                           { feedback, 0.0f } })
        EXPECT_NEAR (patch.plain (e.id), e.value, 1e-4f) << e.id;
}

// The same patch with its reverb drawn off, or on with a mix that rounds to 0.
TEST (PatchRandomiser, AReverbThatIsOffHasTheSizeOfTwoSeconds)
{
    // In the first ending the reverb is drawn off; in the second it is on, but a 0.004 mix rounds
    // to 0. Both must end with mix 0 and a size of 2.
    for (const auto& ending : { std::deque<ScriptedDraws::Draw> { boolean (false) },
                                std::deque<ScriptedDraws::Draw> { boolean (true), real (0.004f), real (0.3f) } })
    {
        auto script = pluckScript();
        // These are the last three draws: the reverb switch, its mix and its size.
        script.erase (script.end() - 3, script.end());
        script.insert (script.end(), ending.begin(), ending.end());
        KelvraAudioProcessor processor;
        ScriptedDraws draws (script);

        PatchRandomiser::randomisePatch (processor, draws);

        EXPECT_EQ (draws.remaining(), 0u);
        const PatchReading patch (processor);
        EXPECT_EQ (patch.plain (reverbMix), 0.0f);
        EXPECT_NEAR (patch.plain (reverbSize), 2.0f, 1e-5f);
    }
}

TEST (PatchRandomiser, HostSeesEveryWriteAndTheFlagIsUpBeforeTheFirst)
{
    KelvraAudioProcessor processor;
    // The flag is lowered first, so any write that arrives before the randomiser raises it is
    // counted in writesWithFlagDown.
    processor.stateReplaced = false;
    HostView host (processor);
    ScriptedDraws draws (pluckScript());

    PatchRandomiser::randomisePatch (processor, draws);

    EXPECT_GT (host.changes, 0);
    EXPECT_EQ (host.writesWithFlagDown, 0);
    EXPECT_TRUE (processor.stateReplaced.load());
    // Everything cleared or drawn reaches the host: the 15 routes, four fields of
    // each operator, the feedback and the eight globals at least.
    EXPECT_GE (host.changedIndices.size(), 15u + 6u * 4u + 1u + 8u);
}

// The operators that sound, worked out from the patch as the engine plays it.
std::set<int> soundingOperators (const PatchReading& patch)
{
    std::set<int> sounding;
    for (int n = 1; n <= numOperators; ++n)
        if (patch.op (n, level) > 0.0f)
            sounding.insert (n);
    // Each pass adds every operator that modulates one already sounding, so chains such as 6 on 5
    // on 3 are reached from the carriers.
    for (int pass = 0; pass < numOperators; ++pass)
        for (int i = 2; i <= numOperators; ++i)
            for (int j = 1; j < i; ++j)
                if (sounding.count (j) != 0 && patch.depth (i, j) > 0.0f)
                    sounding.insert (i);
    return sounding;
}

// Values snapped to a 0.01 step are multiples of 0.01f, a hair off the decimal.
constexpr float stepError = 1e-6f;

void expectPlayablePatch (const PatchReading& patch, const PatchRandomiser::Outcome& outcome)
{
    const auto k = static_cast<int> (outcome.usedOperators.size());
    const auto carriers = static_cast<int> (outcome.carriers.size());
    ASSERT_GE (k, 1);

    // The sounding set must be exactly 1 to k, which means the used operators were moved to the
    // lowest numbers.
    std::set<int> lowest;
    for (int n = 1; n <= k; ++n)
        lowest.insert (n);
    EXPECT_EQ (soundingOperators (patch), lowest);

    int levels = 0, routes = 0;
    for (int n = 1; n <= numOperators; ++n)
    {
        if (const auto l = patch.op (n, level); l > 0.0f)
        {
            ++levels;
            EXPECT_GE (l, 0.7f - stepError) << "carrier " << n;
        }
        EXPECT_NE (patch.op (n, shape), 4.0f) << "noise on operator " << n;
        // Unused operators must have their shape, fine and gain cleared, so none is carried over
        // from an earlier patch.
        if (n > k)
        {
            EXPECT_EQ (patch.op (n, shape) + patch.op (n, fine) + patch.op (n, gain), 0.0f) << "unused operator " << n;
        }
        if (n <= k && outcome.patchClass == PatchClass::pluck)
        {
            EXPECT_EQ (patch.op (n, sustain), 0.0f) << "pluck operator " << n;
        }
    }
    for (int i = 2; i <= numOperators; ++i)
    {
        // Each modulator may feed at most one operator, at a depth of at least 0.1, and its target
        // must have a level, that is, be a carrier.
        int targets = 0;
        for (int j = 1; j < i; ++j)
            if (const auto d = patch.depth (i, j); d > 0.0f)
            {
                ++targets;
                EXPECT_GE (d, 0.1f - stepError) << mod (i, j);
                EXPECT_GT (patch.op (j, level), 0.0f) << mod (i, j) << " does not land on a carrier";
            }
        EXPECT_LE (targets, 1) << "operator " << i;
        routes += targets;
    }
    // Carriers are the only operators with a level, and every other used operator has exactly one
    // route.
    EXPECT_EQ (levels, carriers);
    EXPECT_EQ (routes, k - carriers);

    // Mono happens only in leads, glide only when mono, the reverb size is 2 whenever the mix is
    // 0, and feedback appears only with all six operators.
    const auto mono = patch.plain (mode) == 1.0f;
    EXPECT_TRUE (! mono || outcome.patchClass == PatchClass::lead);
    EXPECT_TRUE (patch.plain (glide) == 0.0f || mono);
    EXPECT_TRUE (patch.plain (reverbMix) > 0.0f || std::abs (patch.plain (reverbSize) - 2.0f) < stepError);
    EXPECT_TRUE (k == numOperators || patch.plain (feedback) == 0.0f);
}

TEST (PatchRandomiser, EveryPatchOfManySeedsKeepsTheRules)
{
    // One processor is reused across seeds, so each patch must overwrite or clear what the one
    // before it left.
    KelvraAudioProcessor processor;
    const PatchReading patch (processor);
    std::set<PatchClass> classes;
    int monoPatches = 0, glidingPatches = 0;

    for (int seed = 1; seed <= 1500; ++seed)
    {
        processor.stateReplaced = false;
        PatchRandomiser::RandomDraws draws (spreadSeed (seed));
        const auto outcome = PatchRandomiser::randomisePatch (processor, draws);
        SCOPED_TRACE ("seed " + std::to_string (seed));
        expectPlayablePatch (patch, outcome);
        EXPECT_TRUE (processor.stateReplaced.load());
        // Stops at the first failing seed, so one broken rule does not flood the output over 1500
        // seeds.
        if (HasFailure())
            break;

        classes.insert (outcome.patchClass);
        monoPatches += patch.plain (mode) == 1.0f ? 1 : 0;
        glidingPatches += patch.plain (glide) > 0.0f ? 1 : 0;
    }
    // Across the seeds every one of the four classes must turn up, along with at least one mono
    // patch and one gliding patch.
    EXPECT_EQ (classes.size(), 4u);
    EXPECT_GT (monoPatches, 0);
    EXPECT_GT (glidingPatches, 0);
}

TEST (PatchRandomiser, SeedsItselfAfreshOnEveryCall)
{
    KelvraAudioProcessor processor;
    const PatchReading patch (processor);
    // With no draws passed in, randomisePatch seeds itself, so two calls in a row give different
    // parameter maps.
    PatchRandomiser::randomisePatch (processor);
    const auto first = patch.all();
    PatchRandomiser::randomisePatch (processor);
    EXPECT_NE (patch.all(), first);
}

TEST (PatchRandomiser, SameSeedGivesTheSamePatch)
{
    KelvraAudioProcessor one, other;
    // Equal seeds on two fresh processors must give identical maps of every normalised parameter.
    PatchRandomiser::RandomDraws a (42), b (42);
    PatchRandomiser::randomisePatch (one, a);
    PatchRandomiser::randomisePatch (other, b);
    EXPECT_EQ (PatchReading (one).all(), PatchReading (other).all());
}
} // namespace
