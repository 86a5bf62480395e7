#pragma once

#include "processor/KelvraAudioProcessor.h"

#include <vector>

// The dice: replaces the sound with a random but playable FM patch, written
// parameter by parameter through the parameter objects, then moves the operators
// in use to the lowest numbers.
namespace PatchRandomiser
{
// The draws one randomisation makes, in order: juce::Random's in use, scripted in tests.
class Draws
{
public:
    virtual ~Draws() = default;
    virtual int nextInt (int maxValue) = 0;  // 0 .. maxValue - 1
    virtual bool nextBool() = 0;
    virtual float nextFloat() = 0;           // 0 .. below 1
};

class RandomDraws : public Draws
{
public:
    RandomDraws() = default;                 // seeded randomly
    // juce::Random's first draws follow small seeds closely: tests spread theirs.
    explicit RandomDraws (juce::int64 seed) : random (seed) {}

    int nextInt (int maxValue) override { return random.nextInt (maxValue); }
    bool nextBool() override { return random.nextBool(); }
    float nextFloat() override { return random.nextFloat(); }

private:
    juce::Random random;
};

// The four kinds of patch, with their chances: slow swells (35 %), plucks without
// sustain (35 %), keys (15 %) and leads, the only kind that may play mono (15 %).
enum class PatchClass
{
    swell = 0,
    pluck = 1,
    keys = 2,
    lead = 3
};

// What was drawn, before the repair renumbers the operators.
struct Outcome
{
    PatchClass patchClass = PatchClass::swell;
    std::vector<int> carriers;       // in the order first drawn
    std::vector<int> usedOperators;  // carriers, then modulators as they got a target
};

// A fresh, randomly seeded source on every call.
Outcome randomisePatch (KelvraAudioProcessor& processor);

// Raises the state-replaced flag before the first write, so that the next block
// resets the voices and no sounding note plays on into the half-written patch.
Outcome randomisePatch (KelvraAudioProcessor& processor, Draws& draws);

// Moves the audible operators (level above 0.001, or modulating an audible one) to
// operators 1..k with their settings and routes; writes nothing when they are
// already there or when none is audible.
void repairPatch (juce::AudioProcessorValueTreeState& state);
} // namespace PatchRandomiser
