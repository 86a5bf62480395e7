/*
 * ParameterReadout turns the parameter table into pointers to each parameter's atomic value, then
 * reads them into the synth's voice settings and the effects. connect has to run first: it asks
 * the lookup for every ID in ParameterTable and files each pointer by group, operator, modulation
 * pair or global. readInto then loads each value, converts it where needed, and writes it into
 * VoiceParameters, or calls setters on the Synthesiser and EffectsChain.
 */
#include "engine/parameters/ParameterReadout.h"

#include "engine/parameters/ParameterTable.h"
#include "engine/synth/Synthesiser.h"
#include "engine/effects/EffectsChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
// Levels at or below these give silence.
constexpr float operatorSilenceDb = -60.0f;
constexpr float masterSilenceDb = -100.0f;
} // namespace

void ParameterReadout::connect (const Lookup& lookup)
{
    using ParameterTable::Group;
    for (const auto& p : ParameterTable::parameters())
    {
        auto* const pointer = lookup (p.id);
        switch (p.group)
        {
            // Operator, source and target numbers in the table start at 1, so they are lowered by
            // one to index the arrays.
            case Group::operatorField: operatorParams[p.op - 1][p.field] = pointer; break;
            case Group::modulation: modParams[p.source - 1][p.target - 1] = pointer; break;
            case Group::global: globalParams[static_cast<size_t> (p.global)] = pointer; break;
        }
    }
}

// Takes 1-based operator numbers, as ParameterIds::op does; operator 1 is slot 0.
std::atomic<float>* ParameterReadout::operatorParam (int op, ParameterIds::OperatorField field) const noexcept
{
    return operatorParams[op - 1][field];
}

std::atomic<float>* ParameterReadout::modParam (int i, int j) const noexcept
{
    return modParams[i - 1][j - 1];
}

std::atomic<float>* ParameterReadout::globalParam (ParameterIds::Global global) const noexcept
{
    return globalParams[static_cast<size_t> (global)];
}

void ParameterReadout::readInto (VoiceParameters& params, quor::Synthesiser& synth, EffectsChain& effects) const
{
    using ParameterIds::Global;
    // A null pointer, for an ID the lookup did not find, leaves the target as it was.
    const auto read = [] (const std::atomic<float>* pointer, auto& target, auto convert) {
        if (pointer != nullptr)
            target = convert (pointer->load());
    };
    const auto asIs = [] (float v) { return v; };

    read (globalParam (Global::feedback), params.feedback, asIs);

    for (size_t k = 0; k < (size_t) numOperators; ++k)
    {
        auto& op = params.op[k];
        const auto* pointers = operatorParams[k];
        read (pointers[ParameterIds::ratio], op.ratio, asIs);
        read (pointers[ParameterIds::fine], op.fine, asIs);
        read (pointers[ParameterIds::gain], op.gain, [] (float dB) { return juce::Decibels::decibelsToGain (dB, operatorSilenceDb); });
        read (pointers[ParameterIds::vel], op.velSens, asIs);
        read (pointers[ParameterIds::level], op.level, asIs);
        read (pointers[ParameterIds::attack], op.attack, asIs);
        read (pointers[ParameterIds::decay], op.decay, asIs);
        read (pointers[ParameterIds::sustain], op.sustain, asIs);
        read (pointers[ParameterIds::release], op.release, asIs);
        // Shape is stored as a float and rounded to the nearest integer, so 2.6 gives 3.
        read (pointers[ParameterIds::shape], op.shape, [] (float v) { return (int) std::lround (v); });
    }

    // Only pairs with j < i exist, since an operator modulates only lower ones; with 0-based
    // indices, i = 1 and j = 0 is "mod_2_1".
    for (size_t i = 1; i < (size_t) numOperators; ++i)
        for (size_t j = 0; j < i; ++j)
            read (modParams[i][j], params.matrix[i][j], asIs);

    const auto apply = [this] (Global global, auto set) {
        if (const auto* pointer = globalParam (global))
            set (pointer->load());
    };

    apply (Global::mode, [&synth] (float v) {
        // One switch drives both flags, so mono mode is always legato.
        const bool mono = v > 0.5f;
        synth.setMono (mono);
        synth.setLegato (mono);
    });
    read (globalParam (Global::glide), params.glide, asIs);
    read (globalParam (Global::masterOut), params.master, [] (float dB) { return juce::Decibels::decibelsToGain (dB, masterSilenceDb); });
    read (globalParam (Global::drift), params.drift, asIs);

    apply (Global::reverbSize, [&effects] (float v) { effects.setReverbDecayTime (v); });
    apply (Global::reverbMix, [&effects] (float v) { effects.setReverbMix (v); });
    // The cast truncates, so 1.9 selects chorus type 1.
    apply (Global::chorusType, [&effects] (float v) { effects.setChorusType (static_cast<int> (v)); });
    apply (Global::chorusMix, [&effects] (float v) { effects.setChorusMix (v); });
}
