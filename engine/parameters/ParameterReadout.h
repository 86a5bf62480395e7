#pragma once

#include "engine/parameters/ParameterIds.h"
#include "engine/synth/VoiceParameters.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

class EffectsChain;
namespace quor
{
class Synthesiser;
}

// The raw values of the parameters, read once per block on the audio thread
// into what the voices and the effects use, in the parameters' own units
// (a choice parameter as its item index). Every value is read through a
// pointer taken once; a null pointer (no parameter has that ID) is skipped.
class ParameterReadout
{
public:
    // The raw-value pointer of a parameter ID, null where no parameter has it.
    using Lookup = std::function<std::atomic<float>* (const juce::String& id)>;

    // Takes the pointer of every parameter of the table. Message thread,
    // before the first block.
    void connect (const Lookup& lookup);

    // Copies this block's values: operator 6's feedback, then each operator's
    // fields (gains from decibels, -60 dB and below silent; the shape rounded),
    // the matrix, the play mode (mono and legato alike, "mode" above 0.5),
    // glide, the master level (from decibels, silent only below -100 dB),
    // drift, and last the effects' reverb decay time and mix, chorus type and mix.
    void readInto (VoiceParameters& voiceParameters, quor::Synthesiser& synth, EffectsChain& effects) const;

    // The pointers taken, by operator (1 to 6) and field, by modulating and
    // modulated operator (i > j), and by global parameter.
    std::atomic<float>* operatorParam (int op, ParameterIds::OperatorField field) const noexcept;
    std::atomic<float>* modParam (int i, int j) const noexcept;
    std::atomic<float>* globalParam (ParameterIds::Global global) const noexcept;

private:
    static constexpr int numOperators = ParameterIds::numOperators;
    static constexpr int numFields = static_cast<int> (ParameterIds::operatorSuffixes.size());

    // operatorParams[op - 1][field]; operator 6's "vel" stays null.
    std::atomic<float>* operatorParams[numOperators][numFields] {};
    // modParams[i - 1][j - 1] for operator i modulating operator j; the cells with i <= j stay null.
    std::atomic<float>* modParams[numOperators][numOperators] {};
    // globalParams[global], in the order of ParameterIds::Global.
    std::atomic<float>* globalParams[ParameterIds::numGlobals] {};
};
