#pragma once

#include "engine/synth/Tuning.h"
#include "engine/synth/VoiceParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quor
{
// A synthesiser sound that can be told the processing details.
class SynthSound : public juce::SynthesiserSound
{
public:
    virtual void prepare (float sampleRate, int blockSize, int numChannels) = 0;
};
} // namespace quor

// The one sound of the FM synthesiser: every note on every channel, with the
// tuning and the shared voice parameters.
class MSynthSound : public quor::SynthSound
{
public:
    MSynthSound();

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;
    void prepare (float sampleRate, int blockSize, int numChannels) override;

    Tuning tuning;
    VoiceParameters params;
};
