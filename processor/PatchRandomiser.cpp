/*
 * Builds random FM patches in the parameter state, then compacts them. Randomiser clears every
 * operator and route and draws a patch class. It then draws carriers, then modulators routed onto
 * lower-numbered operators already in use. Each used operator then gets its ratio, envelope,
 * velocity and shape, and the globals and reverb come last. Every number comes from a Draws source
 * in a fixed order, so the same draws give the same patch. randomisePatch flags stateReplaced,
 * runs the randomiser, then calls repairPatch, which keeps only the audible operators and
 * renumbers them 1..k with their routes.
 */
#include "processor/PatchRandomiser.h"

#include "engine/parameters/ParameterIds.h"
#include "processor/ParameterWriter.h"

#include <algorithm>
#include <array>

namespace PatchRandomiser
{
namespace
{
using namespace ParameterIds;

// Levels and depths at or below this count as silent when audible operators are found and routes
// are kept.
constexpr float audibleThreshold = 0.001f;

constexpr std::array<float, 9> ratios { 0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f };
// Repeating 1 and 2 gives each of them two chances in six for a swell carrier.
constexpr std::array<float, 6> swellCarrierRatios { 0.5f, 1.0f, 1.0f, 2.0f, 2.0f, 3.0f };

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

// Silences every operator and route: levels, fine tuning, gains and shapes back to
// their plain state, all depths and the feedback 0.
void clearOperators (const ParameterWriter& writer)
{
    // Routes exist here only from a higher-numbered operator to a lower one, as mod (i, j) with i
    // > j.
    for (int i = 2; i <= numOperators; ++i)
        for (int j = 1; j < i; ++j)
            writer.setNormalised (mod (i, j), 0.0f);

    for (int n = 1; n <= numOperators; ++n)
    {
        writer.setNormalised (op (n, level), 0.0f);
        // Fine tuning and gain are cleared as plain values, and shape goes back to index 0.
        writer.setFloat (op (n, fine), 0.0f);
        writer.setFloat (op (n, gain), 0.0f);
        writer.setChoice (op (n, shape), 0);
    }
    writer.setNormalised (feedback, 0.0f);
}

struct Span
{
    float from, width;
    // Maps a draw onto the span: {0.35, 2.2} at r 0.5 gives 1.45.
    float at (float r) const { return from + width * r; }
};

struct EnvelopeSpans
{
    Span attack, decay, sustain, release;
};

// Spans depend on the class and on whether the operator is a carrier. Pluck sustain spans are
// zero, and drawEnvelope writes 0 for them anyway.
EnvelopeSpans envelopeSpans (PatchClass patchClass, bool carrier)
{
    switch (patchClass)
    {
        case PatchClass::swell:
            return carrier ? EnvelopeSpans { { 0.35f, 2.2f }, { 1.0f, 2.0f }, { 0.7f, 0.3f }, { 1.0f, 2.5f } }
                           : EnvelopeSpans { { 0.2f, 1.8f }, { 0.8f, 2.2f }, { 0.4f, 0.55f }, { 0.8f, 2.2f } };
        case PatchClass::pluck: // no sustain
            return carrier ? EnvelopeSpans { { 0.001f, 0.01f }, { 0.25f, 1.25f }, { 0.0f, 0.0f }, { 0.35f, 1.5f } }
                           : EnvelopeSpans { { 0.001f, 0.008f }, { 0.04f, 0.35f }, { 0.0f, 0.0f }, { 0.05f, 0.4f } };
        case PatchClass::keys:
            return carrier ? EnvelopeSpans { { 0.005f, 0.035f }, { 0.5f, 1.2f }, { 0.3f, 0.4f }, { 0.2f, 0.8f } }
                           : EnvelopeSpans { { 0.005f, 0.035f }, { 0.5f, 1.2f }, { 0.0f, 0.25f }, { 0.2f, 0.8f } };
        case PatchClass::lead:
            break;
    }
    // Lead, and any other value, uses these spans.
    return { { 0.003f, 0.06f }, { 0.2f, 1.0f }, { 0.6f, 0.4f }, { 0.05f, 0.8f } };
}

class Randomiser
{
public:
    Randomiser (juce::AudioProcessorValueTreeState& state, Draws& d) : writer (state), draws (d) {}

    Outcome run()
    {
        // Clearing comes first so that unused operators stay silent. Carriers are drawn before
        // modulators because modulators pick their targets from the operators already in use.
        clearOperators (writer);
        drawPatchClass();
        drawCarriers();
        drawModulators();
        for (int n = 1; n <= numOperators; ++n)
            if (contains (outcome.usedOperators, n))
                drawOperator (n, contains (outcome.carriers, n));
        drawGlobals();
        return outcome;
    }

private:
    bool is (PatchClass c) const { return outcome.patchClass == c; }

    void drawPatchClass()
    {
        const auto b = draws.nextInt (100);
        // With b from nextInt (100): below 35 is swell, 35 to 69 pluck, 70 to 84 keys, and the
        // rest lead.
        outcome.patchClass = b < 35 ? PatchClass::swell : b < 70 ? PatchClass::pluck : b < 85 ? PatchClass::keys : PatchClass::lead;
    }

    void drawCarriers()
    {
        // Swell makes one or two carrier draws and the others one to three. A repeated operator
        // only gets its level rewritten, so there may be fewer carriers than draws.
        const auto count = is (PatchClass::swell) ? draws.nextInt (2) + 1 : draws.nextInt (3) + 1;
        for (int i = 0; i < count; ++i)
        {
            const auto carrier = draws.nextInt (numOperators) + 1;
            // The level is 0.7 + 0.3 r, so r 0.5 gives 0.85.
            writer.setNormalised (op (carrier, level), 0.7f + 0.3f * draws.nextFloat());
            if (! contains (outcome.carriers, carrier))
            {
                outcome.carriers.push_back (carrier);
                outcome.usedOperators.push_back (carrier);
            }
        }
    }

    // Downwards, so every operator already in use when j is drawn is a carrier or a
    // higher modulator: a modulator always lands on a carrier.
    void drawModulators()
    {
        for (int j = numOperators; j >= 2; --j)
        {
            // Operators already in use skip the coin draw, so how many draws are taken depends on
            // the carriers.
            if (contains (outcome.usedOperators, j) || ! draws.nextBool())
                continue;

            std::vector<int> candidates;
            std::copy_if (outcome.usedOperators.begin(), outcome.usedOperators.end(), std::back_inserter (candidates),
                          [j] (int used) { return used < j; });
            // When no used operator lies below j, j stays unused. For example, if the only carrier
            // is the top operator, no modulator is ever added.
            if (candidates.empty())
                continue;

            const auto target = candidates[(size_t) draws.nextInt (static_cast<int> (candidates.size()))];
            const auto r = draws.nextFloat();
            // Depth ranges are 0.1 to 0.6 for swell, 0.25 to 0.9 for pluck, and 0.15 to 0.75
            // otherwise.
            const auto depth = is (PatchClass::swell) ? 0.1f + 0.5f * r : is (PatchClass::pluck) ? 0.25f + 0.65f * r : 0.15f + 0.6f * r;
            writer.setNormalised (mod (j, target), depth);
            outcome.usedOperators.push_back (j);
        }
    }

    void drawOperator (int n, bool carrier)
    {
        // The general ratio is drawn even for a swell carrier and then replaced, so the draw count
        // per operator stays the same.
        auto ratioValue = ratios[(size_t) draws.nextInt (static_cast<int> (ratios.size()))];
        if (carrier && is (PatchClass::swell))
            ratioValue = swellCarrierRatios[(size_t) draws.nextInt (static_cast<int> (swellCarrierRatios.size()))];
        writer.setFloat (op (n, ratio), ratioValue);
        writer.setFloat (op (n, fine), 0.0f);

        drawEnvelope (n, carrier);

        // The last operator's vel is neither drawn here nor read by readSnapshot.
        if (n < numOperators)
            writer.setNormalised (op (n, vel), 0.3f + 0.7f * draws.nextFloat());

        writer.setChoice (op (n, shape), drawShape());

        // Feedback, up to 0.5, is drawn only when the last operator is in use; otherwise it stays
        // 0 from clearOperators.
        if (n == numOperators)
            writer.setNormalised (feedback, 0.5f * draws.nextFloat());
    }

    void drawEnvelope (int n, bool carrier)
    {
        const auto spans = envelopeSpans (outcome.patchClass, carrier);
        const auto r1 = draws.nextFloat();
        const auto r2 = draws.nextFloat();
        const auto r3 = draws.nextFloat();
        const auto plucked = is (PatchClass::pluck);
        // Pluck takes one draw fewer, and its release reuses r3 since sustain is fixed at 0.
        const auto r4 = plucked ? 0.0f : draws.nextFloat();

        writer.setFloat (op (n, attack), spans.attack.at (r1));
        writer.setFloat (op (n, decay), spans.decay.at (r2));
        writer.setFloat (op (n, sustain), plucked ? 0.0f : spans.sustain.at (r3));
        writer.setFloat (op (n, release), spans.release.at (plucked ? r3 : r4));
    }

    // Sine, triangle, saw or square; never noise.
    int drawShape()
    {
        // Swell: x below 85 gives 0, otherwise a coin picks 1 or 2. Other classes: x below 65
        // gives 0, otherwise nextInt (4) picks, which may also give 0.
        const auto x = draws.nextInt (100);
        if (is (PatchClass::swell))
            return x < 85 ? 0 : draws.nextBool() ? 1 : 2;
        return x < 65 ? 0 : draws.nextInt (4);
    }

    void drawGlobals()
    {
        // Mono comes only for lead on a coin. Glide, from 0.02 to 0.30, needs mono and a second
        // coin, and is 0 otherwise.
        const auto mono = is (PatchClass::lead) && draws.nextBool();
        writer.setChoice (mode, mono ? 1 : 0);
        writer.setFloat (glide, mono && draws.nextBool() ? 0.02f + 0.28f * draws.nextFloat() : 0.0f);

        const auto r = draws.nextFloat();
        // Drift is 0.08 to 0.43 for swell and 0 to 0.25 for the rest, and masterOut spans -1 to 0.
        writer.setNormalised (drift, is (PatchClass::swell) ? 0.08f + 0.35f * r : 0.25f * r);
        writer.setFloat (masterOut, draws.nextFloat() - 1.0f);

        const auto x = draws.nextInt (100);
        // x below 45 gives chorus type 0, 45 to 89 gives 1, and the rest give 2.
        writer.setChoice (chorusType, x < 45 ? 0 : x < 90 ? 1 : 2);
        writer.setNormalised (chorusMix, draws.nextBool() ? draws.nextFloat() : 0.0f);
        drawReverb();
    }

    void drawReverb()
    {
        // When the reverb is off, its mix is 0 and its size 2.
        if (! draws.nextBool())
        {
            writer.setNormalised (reverbMix, 0.0f);
            writer.setFloat (reverbSize, 2.0f);
            return;
        }
        writer.setNormalised (reverbMix, draws.nextFloat());
        const auto r = draws.nextFloat();
        // A mix drawn below half a step is stored as 0: that reverb is off too.
        const auto on = writer.getNormalised (reverbMix) > 0.0f;
        // An audible reverb's size is 4 r plus 2 for swell or 0.8 otherwise, so r 0.5 for swell
        // gives 4.0.
        writer.setFloat (reverbSize, on ? 4.0f * r + (is (PatchClass::swell) ? 2.0f : 0.8f) : 2.0f);
    }

    ParameterWriter writer;
    Draws& draws;
    Outcome outcome;
};

struct OperatorSnapshot
{
    float level = 0.0f, ratio = 1.0f, fine = 0.0f, gain = 0.0f, vel = 1.0f;
    float attack = 0.005f, decay = 0.3f, sustain = 1.0f, release = 0.3f;
    int shape = 0;
};

struct PatchSnapshot
{
    std::array<OperatorSnapshot, numOperators> operators;
    // Zero-initialised, and only entries with source above target are filled.
    float depth[numOperators][numOperators] {}; // [source - 1][target - 1]
};

PatchSnapshot readSnapshot (const ParameterWriter& writer)
{
    PatchSnapshot snapshot;
    for (int n = 1; n <= numOperators; ++n)
    {
        auto& s = snapshot.operators[(size_t) n - 1];
        s.level = writer.getNormalised (op (n, level));
        s.ratio = writer.getFloat (op (n, ratio));
        s.fine = writer.getFloat (op (n, fine));
        s.gain = writer.getFloat (op (n, gain));
        // The last operator's vel keeps its default of 1, which writeOperator then writes back.
        if (n < numOperators)
            s.vel = writer.getNormalised (op (n, vel));
        s.attack = writer.getFloat (op (n, attack));
        s.decay = writer.getFloat (op (n, decay));
        s.sustain = writer.getFloat (op (n, sustain));
        s.release = writer.getFloat (op (n, release));
        s.shape = writer.getChoice (op (n, shape));
    }
    for (int i = 2; i <= numOperators; ++i)
        for (int j = 1; j < i; ++j)
            snapshot.depth[i - 1][j - 1] = writer.getNormalised (mod (i, j));
    return snapshot;
}

// Operators heard directly (level) or through the operators they modulate, ascending.
std::vector<int> audibleOperators (const PatchSnapshot& snapshot)
{
    std::array<bool, numOperators> audible {};
    for (int n = 1; n <= numOperators; ++n)
        audible[(size_t) n - 1] = snapshot.operators[(size_t) n - 1].level > audibleThreshold;

    // Passes repeat until one marks nothing new. With level on 1 and routes 3→1 and 4→3, the first
    // pass marks 3, then 4; the next pass adds nothing and the loop ends.
    for (bool added = true; added;)
    {
        added = false;
        for (int s = 2; s <= numOperators; ++s)
            for (int t = 1; t < s && ! audible[(size_t) s - 1]; ++t)
                if (audible[(size_t) t - 1] && snapshot.depth[s - 1][t - 1] > audibleThreshold)
                    audible[(size_t) s - 1] = added = true;
    }

    std::vector<int> result;
    for (int n = 1; n <= numOperators; ++n)
        if (audible[(size_t) n - 1])
            result.push_back (n);
    return result;
}

void writeOperator (const ParameterWriter& writer, int n, const OperatorSnapshot& s)
{
    writer.setNormalised (op (n, level), s.level);
    writer.setFloat (op (n, ratio), s.ratio);
    writer.setFloat (op (n, fine), s.fine);
    writer.setFloat (op (n, gain), s.gain);
    writer.setNormalised (op (n, vel), s.vel);
    writer.setFloat (op (n, attack), s.attack);
    writer.setFloat (op (n, decay), s.decay);
    writer.setFloat (op (n, sustain), s.sustain);
    writer.setFloat (op (n, release), s.release);
    writer.setChoice (op (n, shape), s.shape);
}
} // namespace

Outcome randomisePatch (KelvraAudioProcessor& processor)
{
    RandomDraws draws;
    return randomisePatch (processor, draws);
}

Outcome randomisePatch (KelvraAudioProcessor& processor, Draws& draws)
{
    // The flag is set before any write, so the next audio slice hard-resets the voices and
    // effects.
    processor.stateReplaced = true;
    const auto outcome = Randomiser (processor.valueTreeState, draws).run();
    // The repair may renumber operators, while the outcome keeps the numbers of the patch as
    // drawn.
    repairPatch (processor.valueTreeState);
    return outcome;
}

void repairPatch (juce::AudioProcessorValueTreeState& state)
{
    const ParameterWriter writer (state);
    const auto snapshot = readSnapshot (writer);
    const auto audible = audibleOperators (snapshot);

    // The audible set is compact when it is exactly 1..k: {1, 2} is compact, {1, 3} is not.
    bool compact = true;
    for (size_t m = 0; m < audible.size(); ++m)
        compact = compact && audible[m] == static_cast<int> (m) + 1;
    if (compact) // also when nothing is audible
        return;

    // Operator m + 1 takes the settings of the m-th audible operator: with {1, 3}, operator 3's
    // settings move to 2 and the rest are silenced.
    clearOperators (writer);
    for (size_t m = 0; m < audible.size(); ++m)
        writeOperator (writer, static_cast<int> (m) + 1, snapshot.operators[(size_t) audible[m] - 1]);

    // Routes are renumbered the same way, so 3→1 becomes 2→1. Routes at or below the threshold, or
    // touching an inaudible operator, are dropped, and sources stay above their targets because
    // the audible list is ascending.
    for (size_t s = 1; s < audible.size(); ++s)
        for (size_t t = 0; t < s; ++t)
            if (const auto depth = snapshot.depth[audible[s] - 1][audible[t] - 1]; depth > audibleThreshold)
                writer.setNormalised (mod (static_cast<int> (s) + 1, static_cast<int> (t) + 1), depth);
}
} // namespace PatchRandomiser
