/*
 * Gives the tests read access to the processor's private state. A probe holds the processor by
 * reference and each accessor returns one of its members, or a reference or pointer into one, so
 * it keeps no state of its own and must not outlive the processor. The sound and voice accessors
 * dereference a dynamic_cast, so slot 0 must hold an MSynthSound and the indexed voice must be an
 * MSynthVoice.
 */
#pragma once

#include "engine/KelvraAudioProcessor.h"
#include "engine/SynthSound.h"
#include "engine/SynthVoice.h"

// Read access to the processor's private members for the tests.
struct KelvraAudioProcessorProbe
{
    explicit KelvraAudioProcessorProbe (KelvraAudioProcessor& p) : processor (p) {}

    float sampleRate() const { return processor.sampleRate; }
    // op is one-based and field zero-based, so operatorParam (1, f) reads row 0; modParam below
    // takes both of its indices one-based.
    std::atomic<float>* operatorParam (int op, int field) const { return processor.operatorParams[op - 1][field]; }
    std::atomic<float>* modParam (int i, int j) const { return processor.modParams[i - 1][j - 1]; }
    std::vector<std::atomic<float>*> globalParams() const
    {
        // The nine global parameter slots in a fixed order, which callers index by position.
        return { processor.modeParam, processor.glideParam, processor.driftParam, processor.chorusTypeParam,
                 processor.chorusMixParam, processor.reverbMixParam, processor.reverbSizeParam,
                 processor.masterOutParam, processor.feedbackParam };
    }

    HeldNoteList& heldNoteList() const { return processor.heldNoteList; }
    quor::Synthesiser& synth() const { return processor.synth; }
    MSynthSound& sound() const { return *dynamic_cast<MSynthSound*> (processor.synth.getSound (0).get()); }
    MSynthVoice& voice (int index) const { return *dynamic_cast<MSynthVoice*> (processor.synth.getVoice (index)); }

    quor::FdnReverb& reverb() const { return processor.reverb; }
    faustChorus& chorus() const { return *processor.chorus; }
    const std::vector<float>& widthDelay() const { return processor.widthDelay; }
    int widthDelayIndex() const { return processor.widthDelayIndex; }
    int cachedChorusType() const { return processor.cachedChorusType; }
    const juce::AudioBuffer<float>& scratchBuffer() const { return processor.scratchBuffer; }

    KelvraAudioProcessor& processor;
};
