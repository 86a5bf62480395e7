#pragma once

#include "engine/synth/HeldNoteList.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quor
{
// JUCE's synthesiser with a mono mode, a legato flag and last-note priority:
// in mono mode every new note releases what sounds and goes to one voice, and
// releasing the playing key brings back the newest key still held.
class Synthesiser : public juce::Synthesiser
{
public:
    explicit Synthesiser (HeldNoteList& heldNoteList) : heldNotes (&heldNoteList) {}

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    // JUCE's rate change, then every voice's envelope rate; a rate that is no
    // rate is ignored.
    void setCurrentPlaybackSampleRate (double newRate) override;

    // A change releases every sounding voice and empties the held-note list.
    void setMono (bool shouldBeMono);
    bool isMono() const noexcept { return mono; }
    // Tells every voice too, for the notes it starts from now on.
    void setLegato (bool shouldBeLegato) noexcept;
    bool isLegato() const noexcept { return legato; }

protected:
    // Renders each run of FM voices as one group (see MSynthVoice::renderVoices).
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

    juce::SynthesiserVoice* findFreeVoice (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber,
                                           bool stealIfNoneAvailable) const override;

private:
    void shareLegato() noexcept;

    bool mono = false;
    bool legato = false;
    HeldNoteList* const heldNotes;
};
} // namespace quor
