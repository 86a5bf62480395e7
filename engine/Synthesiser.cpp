/*
 * Adds a mono mode to juce::Synthesiser. In mono, noteOn stops every active voice with tail-off
 * before the base class starts the new note. In noteOff, when the released note was sounding, the
 * newest entry of heldNotes is started again. With legato also set, findFreeVoice reuses a voice
 * whose key is down, else the first voice. setMono stops active voices and empties heldNotes on
 * each change of mode.
 */
#include "engine/Synthesiser.h"

#include "engine/SynthVoice.h"

namespace quor
{
void Synthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    if (mono)
    {
        const juce::ScopedLock sl (lock);
        for (auto* voice : voices)
            if (voice->isVoiceActive())
                voice->stopNote (velocity, true);
    }

    juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
}

void Synthesiser::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    bool playing = false;
    if (mono)
    {
        const juce::ScopedLock sl (lock);
        // Checked before the base noteOff runs, since that call stops the voice; stays false
        // outside mono, so no note is restarted.
        for (auto* voice : voices)
            playing = playing || (voice->isVoiceActive() && voice->getCurrentlyPlayingNote() == midiNoteNumber);
    }

    juce::Synthesiser::noteOff (midiChannel, midiNoteNumber, velocity, allowTailOff);

    if (playing && ! heldNotes->isEmpty())
    {
        const auto newest = heldNotes->newest();
        juce::Synthesiser::noteOn (newest.channel, newest.note, newest.velocity);
    }
}

void Synthesiser::setCurrentPlaybackSampleRate (double newRate)
{
    juce::Synthesiser::setCurrentPlaybackSampleRate (newRate);

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<SynthVoice*> (getVoice (i)))
            voice->setSampleRate ((float) newRate);
}

void Synthesiser::setMono (bool shouldBeMono)
{
    // An unchanged mode returns early, leaving sounding voices and heldNotes as they are.
    if (shouldBeMono == mono)
        return;

    mono = shouldBeMono;
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* voice = getVoice (i); voice != nullptr && voice->isVoiceActive())
            voice->stopNote (1.0f, true);

    heldNotes->clear();
}

void Synthesiser::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const int numVoices = voices.size();
    for (int i = 0; i < numVoices;)
    {
        auto* voice = voices.getUnchecked (i);
        if (auto* own = dynamic_cast<SynthVoice*> (voice))
        {
            // The voice may render some following voices along with itself and returns how many it
            // covered; jmax keeps the loop advancing when it reports zero.
            i += juce::jmax (1, own->renderNextBlockWith (voices.begin() + i + 1, numVoices - i - 1, buffer, startSample, numSamples));
        }
        else
        {
            voice->renderNextBlock (buffer, startSample, numSamples);
            ++i;
        }
    }
}

juce::SynthesiserVoice* Synthesiser::findFreeVoice (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber,
                                                    bool stealIfNoneAvailable) const
{
    if (mono && legato)
    {
        const juce::ScopedLock sl (lock);
        // A voice still held by a key is handed back, so the new note takes that voice instead of
        // another.
        for (auto* voice : voices)
            if (voice->isKeyDown())
                return voice;
        return voices.getFirst();
    }

    return juce::Synthesiser::findFreeVoice (soundToPlay, midiChannel, midiNoteNumber, stealIfNoneAvailable);
}
} // namespace quor
