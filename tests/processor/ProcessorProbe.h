/*
 * Gives tests read access to the processor's private state: its sample rate, its cached parameter
 * pointers, its held-note list, and its synthesiser with sound and voices. Through an effects
 * probe it also reaches the reverb, chorus, width delay and scratch buffer. It stores a reference,
 * so it must not outlive the processor it wraps.
 */
#pragma once

#include "processor/KelvraAudioProcessor.h"
#include "engine/synth/SynthSound.h"
#include "engine/voice/SynthVoice.h"
#include "tests/engine/effects/EffectProbes.h"

// Read access to the processor's private members for the tests.
struct KelvraAudioProcessorProbe
{
    explicit KelvraAudioProcessorProbe (KelvraAudioProcessor& p) : processor (p) {}

    float sampleRate() const { return processor.sampleRate; }
    // The int field is cast to OperatorField, so tests can loop over fields by number.
    std::atomic<float>* operatorParam (int op, int field) const
    {
        return processor.parameterReadout.operatorParam (op, (ParameterIds::OperatorField) field);
    }
    std::atomic<float>* modParam (int i, int j) const { return processor.parameterReadout.modParam (i, j); }
    // One pointer per Global value, in enum order from 0 to numGlobals - 1.
    std::vector<std::atomic<float>*> globalParams() const
    {
        std::vector<std::atomic<float>*> pointers;
        for (int g = 0; g < ParameterIds::numGlobals; ++g)
            pointers.push_back (processor.parameterReadout.globalParam ((ParameterIds::Global) g));
        return pointers;
    }

    HeldNoteList& heldNoteList() const { return processor.heldNoteList; }
    quor::Synthesiser& synth() const { return processor.synth; }
    MSynthSound& sound() const { return *dynamic_cast<MSynthSound*> (processor.synth.getSound (0).get()); }
    MSynthVoice& voice (int index) const { return *dynamic_cast<MSynthVoice*> (processor.synth.getVoice (index)); }

    // Each call builds a new EffectsChainProbe over the processor's chain, and every accessor
    // below goes through one.
    EffectsChainProbe effects() const { return EffectsChainProbe (processor.effects); }
    quor::FdnReverb& reverb() const { return effects().reverb(); }
    faustChorus& chorus() const { return effects().chorus(); }
    const std::vector<float>& widthDelay() const { return effects().widthDelay(); }
    int widthDelayIndex() const { return effects().widthDelayIndex(); }
    int cachedChorusType() const { return effects().cachedChorusType(); }
    const juce::AudioBuffer<float>& scratchBuffer() const { return effects().scratchBuffer(); }

    KelvraAudioProcessor& processor;
};
