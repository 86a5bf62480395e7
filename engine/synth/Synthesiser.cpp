/*
 * Adds mono play, legato and grouped rendering to JUCE's synthesiser. In mono, noteOn stops the
 * sounding voices first, and noteOff returns to the newest held key from heldNotes. With legato as
 * well, findFreeVoice hands a new note to the voice whose key is down. renderVoices passes runs of
 * consecutive FM voices to MSynthVoice::renderVoices together.
 */
#include "engine/synth/Synthesiser.h"

#include "engine/synth/SampleRate.h"
#include "engine/voice/SynthVoice.h"

#include <array>

namespace quor
{
void Synthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // Voices added since the last change learn the flag here.
    shareLegato();

    // Every active voice is released with a tail-off before the new note starts, so only one note
    // sounds.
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
    // Records whether the released note was sounding, because after the base noteOff it may no
    // longer be.
    bool playing = false;
    if (mono)
    {
        const juce::ScopedLock sl (lock);
        for (auto* voice : voices)
            playing = playing || (voice->isVoiceActive() && voice->getCurrentlyPlayingNote() == midiNoteNumber);
    }

    juce::Synthesiser::noteOff (midiChannel, midiNoteNumber, velocity, allowTailOff);

    // Last-note priority: the newest key still held starts again.
    if (playing && ! heldNotes->isEmpty())
    {
        const auto newest = heldNotes->newest();
        juce::Synthesiser::noteOn (newest.channel, newest.note, newest.velocity);
    }
}

void Synthesiser::setCurrentPlaybackSampleRate (double newRate)
{
    // An unusable rate leaves the base class and every voice at the previous rate.
    if (! isUsableSampleRate (newRate))
        return;

    juce::Synthesiser::setCurrentPlaybackSampleRate (newRate);

    // Only SynthVoice voices take the rate here; other voices keep their own.
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<SynthVoice*> (getVoice (i)))
            voice->setSampleRate ((float) newRate);
}

void Synthesiser::setMono (bool shouldBeMono)
{
    if (shouldBeMono == mono)
        return;

    mono = shouldBeMono;
    // Switching mode releases the sounding voices and forgets the held keys, so no note hangs
    // across the change.
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* voice = getVoice (i); voice != nullptr && voice->isVoiceActive())
            voice->stopNote (1.0f, true);

    heldNotes->clear();
}

void Synthesiser::setLegato (bool shouldBeLegato) noexcept
{
    if (shouldBeLegato == legato)
        return;

    legato = shouldBeLegato;
    shareLegato();
}

void Synthesiser::shareLegato() noexcept
{
    for (auto* voice : voices)
        if (auto* own = dynamic_cast<SynthVoice*> (voice))
            own->setLegato (legato);
}

void Synthesiser::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const int numVoices = voices.size();
    for (int i = 0; i < numVoices;)
    {
        // A run of FM voices renders as one group, side by side.
        std::array<MSynthVoice*, MSynthVoice::maxGroupSize> group {};
        int count = 0;
        // A group holds at most maxGroupSize voices and stops at the end of the voice list.
        for (; count < MSynthVoice::maxGroupSize && i + count < numVoices; ++count)
        {
            // A voice that is not FM ends the group, so each group is a run of consecutive FM
            // voices.
            auto* voice = dynamic_cast<MSynthVoice*> (voices.getUnchecked (i + count));
            if (voice == nullptr)
                break;
            group[(size_t) count] = voice;
        }

        if (count > 0)
        {
            MSynthVoice::renderVoices (group.data(), count, buffer, startSample, numSamples);
            i += count;
        }
        else
        {
            // A voice that is not FM (count 0) renders alone, and the loop moves one voice on.
            voices.getUnchecked (i++)->renderNextBlock (buffer, startSample, numSamples);
        }
    }
}

juce::SynthesiserVoice* Synthesiser::findFreeVoice (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber,
                                                    bool stealIfNoneAvailable) const
{
    // With mono and legato, the new note takes the voice whose key is still down, or else the
    // first voice.
    if (mono && legato)
    {
        const juce::ScopedLock sl (lock);
        for (auto* voice : voices)
            if (voice->isKeyDown())
                return voice;
        return voices.getFirst();
    }

    return juce::Synthesiser::findFreeVoice (soundToPlay, midiChannel, midiNoteNumber, stealIfNoneAvailable);
}
} // namespace quor
