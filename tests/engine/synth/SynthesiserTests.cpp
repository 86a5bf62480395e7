/*
 * Tests the held-note list and the synthesiser's voice handling as built by SynthRig: polyphonic
 * stealing with sixteen voices, mono legato returning to held keys, mode switches, All Notes Off
 * and the list's 127-entry limit. SynthRig::play passes each MIDI block to the shared HeldNoteList
 * before renderNextBlock, so during rendering the list already holds the whole block. Helpers
 * place one event per sample position in the given order, and they inspect voices through the
 * envelope and glide of operator 1.
 */
#include "tests/engine/voice/FmReference.h"

#include <gtest/gtest.h>

namespace
{
// Velocity 100, which the list stores as 100/127.
juce::MidiMessage on (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }

// Event i sits at sample position i, so the block keeps the given order.
juce::MidiBuffer events (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer buffer;
    int position = 0;
    for (const auto& m : messages)
        buffer.addEvent (m, position++);
    return buffer;
}

std::vector<int> notesOf (const HeldNoteList& list)
{
    std::vector<int> notes;
    for (int i = 0; i < list.size(); ++i)
        notes.push_back (list[i].note);
    return notes;
}

TEST (HeldNoteList, AppendRemoveAndNewest)
{
    HeldNoteList list;
    EXPECT_TRUE (list.isEmpty());
    // An empty list's newest() gives an entry with note and channel 0 rather than failing.
    EXPECT_EQ (list.newest().note, 0);
    EXPECT_EQ (list.newest().channel, 0);

    list.append (1, 60, 0.5f);
    list.append (2, 60, 0.25f);
    list.append (1, 64, 1.0f);
    list.append (1, 60, 0.75f); // pressed twice: two entries
    EXPECT_EQ (notesOf (list), (std::vector<int> { 60, 60, 64, 60 }));

    list.remove (1, 60); // the newer of the two goes
    EXPECT_EQ (notesOf (list), (std::vector<int> { 60, 60, 64 }));
    EXPECT_EQ (list[0].velocity, 0.5f);
    EXPECT_EQ (list.newest().note, 64);

    list.remove (3, 64); // no such channel: nothing changes
    list.remove (1, 99);
    EXPECT_EQ (list.size(), 3);

    // Channel matters: removing channel 2's 60 leaves the channel-1 entry at index 0.
    list.remove (2, 60);
    EXPECT_EQ (list.size(), 2);
    EXPECT_EQ (list[0].channel, 1);
    list.clear();
    EXPECT_TRUE (list.isEmpty());
}

TEST (HeldNoteList, CountsAtMost127)
{
    HeldNoteList list;
    // Indices 0..99 go to channel 1 as notes 0..99, and indices 100..126 go to channel 2 as notes
    // 0..26.
    for (int i = 0; i < 127; ++i)
        list.append (1 + i / 100, i % 100, 1.0f);
    EXPECT_EQ (list.size(), 127);
    // A full list ignores new keys, so the newest entry stays channel 2, note 26.
    list.append (5, 42, 1.0f);
    list.append (6, 43, 1.0f);
    EXPECT_EQ (list.size(), 127);
    EXPECT_EQ (list.newest().channel, 2);
    EXPECT_EQ (list.newest().note, 26);
}

TEST (HeldNoteList, ProcessMidiRecordsTheBlockInOrder)
{
    HeldNoteList list;
    // A note-on with velocity 0 is read as a note-off and records nothing, and controller and
    // pitch-wheel messages are ignored. off(60) removes channel 1's 60, leaving 62 on channel 3
    // and 65.
    auto midi = events ({ on (60), on (62, 3), juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0), on (65),
                          off (60), juce::MidiMessage::controllerEvent (1, 7, 100), juce::MidiMessage::pitchWheel (1, 100) });
    list.processMidi (midi);
    ASSERT_EQ (list.size(), 2);
    EXPECT_EQ (list[0].channel, 3);
    EXPECT_EQ (list[0].note, 62);
    // Stored velocity is the MIDI value times 1/127, computed in that order so the float matches
    // exactly.
    EXPECT_EQ (list[0].velocity, 100.0f * (1.0f / 127.0f));
    EXPECT_EQ (list[1].note, 65);

    // All Notes Off on channel 9 empties the list even though its entries are on channels 1 and 3.
    list.processMidi (events ({ juce::MidiMessage::allNotesOff (9) }));
    EXPECT_TRUE (list.isEmpty());
}

class SynthesiserTest : public ::testing::Test
{
protected:
    // Each operator gets a 5 ms release (240 samples at the rig's 48 kHz), so released voices go
    // quiet within a few blocks.
    SynthesiserTest()
    {
        rig.loneCarrier();
        for (auto& op : rig.params().op)
            op.release = 0.005f;
    }

    // Notes of the voices that sound and are not releasing.
    std::vector<int> held()
    {
        std::vector<int> notes;
        // A voice whose operator-1 envelope is releasing is still active, so activeVoices counts
        // it but held leaves it out.
        for (int v = 0; v < rig.synth.getNumVoices(); ++v)
            if (rig.voice (v).isVoiceActive() && rig.voice (v).getEnvelope (0).getState() != quor::Envelope::releaseState)
                notes.push_back (rig.voice (v).getCurrentlyPlayingNote());
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    int activeVoices()
    {
        int count = 0;
        for (int v = 0; v < rig.synth.getNumVoices(); ++v)
            count += rig.voice (v).isVoiceActive() ? 1 : 0;
        return count;
    }

    void play (std::initializer_list<juce::MidiMessage> messages, int samples = 64) { rig.play (events (messages), samples); }

    float targetOfVoice (int v) { return rig.voice (v).getGlide (0).glideTarget; }
    float frequency (int note) { return rig.sound->tuning.getFrequency (note, 440.0f); }

    // Sixteen voices at the rig's default 48 kHz.
    SynthRig rig { 16 };
};

TEST_F (SynthesiserTest, PolySeventeenthKeyStealsTheOldestUnprotectedVoice)
{
    // Each key gets its own 64-sample block, so voices start in key order and 60 is the oldest.
    for (int n = 0; n < 16; ++n)
        play ({ on (60 + n) });
    EXPECT_EQ (activeVoices(), 16);

    play ({ on (90) });
    // JUCE keeps the lowest (60) and highest (75) held notes and takes the oldest other one (61).
    auto notes = held();
    EXPECT_EQ (notes.size(), 16u);
    EXPECT_EQ (std::count (notes.begin(), notes.end(), 61), 0);
    EXPECT_EQ (std::count (notes.begin(), notes.end(), 60), 1);
    EXPECT_EQ (std::count (notes.begin(), notes.end(), 90), 1);
    EXPECT_EQ (std::count (notes.begin(), notes.end(), 75), 1);
}

TEST_F (SynthesiserTest, MonoReleaseOfThePlayingKeyReturnsToTheHeldOne)
{
    rig.setMono (true);
    rig.params().glide = 0.001f; // 48 samples
    play ({ on (60) });
    play ({ on (64) });
    EXPECT_EQ (held(), std::vector<int> { 64 });
    EXPECT_EQ (activeVoices(), 1);
    EXPECT_TRUE (rig.voice (0).isVoiceActive());
    // After a full 64-sample block the 48-step glide from 60 has finished at 64's frequency.
    EXPECT_EQ (rig.voice (0).getGlide (0).glideCurrent, frequency (64));

    // One sample only: the glide back to 60 has taken one of its 48 steps.
    play ({ off (64) }, 1);
    EXPECT_EQ (held(), std::vector<int> { 60 });
    EXPECT_EQ (targetOfVoice (0), frequency (60));
    // legato from B's pitch: the glide starts where B was
    EXPECT_GT (rig.voice (0).getGlide (0).glideCurrent, frequency (63));
    EXPECT_EQ (rig.voice (0).getGlide (0).glideStepsLeft, 47);

    // Releasing the last held key starts the release instead of a return; the 480 further samples
    // cover the 240-sample tail.
    play ({ off (60) }, 64);
    EXPECT_TRUE (held().empty());
    EXPECT_EQ (activeVoices(), 1); // releasing
    play ({}, 480);
    EXPECT_EQ (activeVoices(), 0);
}

TEST (Synthesiser, VoiceAddedAfterLegatoIsSetPlaysLegato)
{
    SynthRig rig (0);
    rig.setMono (true);
    // This voice is added after mono and legato are set.
    rig.synth.addVoice (new MSynthVoice());
    rig.loneCarrier();
    rig.params().glide = 0.001f; // 48 samples
    const auto frequency = [&rig] (int note) { return rig.sound->tuning.getFrequency (note, 440.0f); };

    rig.play (events ({ on (60) }), 64);
    // One sample: 47 of the 48 steps remain, so the pitch is still close to 60.
    rig.play (events ({ on (64) }), 1);
    // Carried on from 60 rather than started afresh at 64.
    EXPECT_EQ (rig.voice (0).getGlide (0).glideTarget, frequency (64));
    EXPECT_EQ (rig.voice (0).getGlide (0).glideStepsLeft, 47);
    EXPECT_LT (rig.voice (0).getGlide (0).glideCurrent, frequency (61));
}

TEST_F (SynthesiserTest, MonoReleaseOfAnotherKeyChangesNothing)
{
    rig.setMono (true);
    play ({ on (60) });
    play ({ on (64) });
    play ({ on (67) });
    // Releasing a key that is not sounding only removes it from the list.
    play ({ off (64) });
    EXPECT_EQ (held(), std::vector<int> { 67 });
    EXPECT_EQ (notesOf (rig.heldNotes), (std::vector<int> { 60, 67 }));

    // Releasing the sounding 67 returns to the newest remaining key, 60.
    play ({ off (67) });
    EXPECT_EQ (held(), std::vector<int> { 60 });
    EXPECT_EQ (activeVoices(), 1);
}

TEST_F (SynthesiserTest, MonoSameBlockReleaseStartsTheBlocksFinalNote)
{
    rig.setMono (true);
    play ({ on (60) });
    // B pressed, B released, C pressed, all in one block: the list already ends with C at B's release.
    play ({ on (64), off (64), on (67) });
    EXPECT_EQ (held(), std::vector<int> { 67 });
    EXPECT_EQ (notesOf (rig.heldNotes), (std::vector<int> { 60, 67 }));
    EXPECT_EQ (activeVoices(), 1);
}

TEST_F (SynthesiserTest, ModeSwitchReleasesEverythingAndForgetsHeldKeys)
{
    play ({ on (60), on (64) });
    EXPECT_EQ (held(), (std::vector<int> { 60, 64 }));

    // setMono switches mono and legato together; the switch releases every voice and clears the
    // held list.
    rig.setMono (true);
    EXPECT_TRUE (rig.synth.isMono());
    EXPECT_TRUE (rig.synth.isLegato());
    EXPECT_TRUE (held().empty());
    EXPECT_EQ (activeVoices(), 2); // releasing, with tail
    EXPECT_TRUE (rig.heldNotes.isEmpty());

    play ({ on (67) });
    play ({ off (67) });
    EXPECT_TRUE (held().empty()); // 60 and 64 are not remembered

    play ({ on (70) });
    rig.setMono (false);
    EXPECT_TRUE (held().empty());
    EXPECT_TRUE (rig.heldNotes.isEmpty());
    // 960 samples at 48 kHz are four times the 240-sample release.
    play ({}, 960);
    EXPECT_EQ (activeVoices(), 0);

    rig.setMono (false); // the same mode again changes nothing
    play ({ on (72) });
    EXPECT_EQ (held(), std::vector<int> { 72 });
}

TEST_F (SynthesiserTest, AllNotesOffEmptiesTheListAndReleasesTheChannel)
{
    rig.setMono (true);
    play ({ on (60), on (62) });
    play ({ juce::MidiMessage::allNotesOff (1) });
    EXPECT_TRUE (rig.heldNotes.isEmpty());
    EXPECT_TRUE (held().empty());
}

TEST_F (SynthesiserTest, The128thNoteIsNeverReturnedTo)
{
    rig.setMono (true);
    // 127 keys fill the list, on channels 1 and 2 as in the list test, one sample each.
    for (int i = 0; i < 127; ++i)
        play ({ on (i % 100, 1 + i / 100) }, 1);
    EXPECT_EQ (rig.heldNotes.size(), 127);
    // The 128th key still sounds but is not recorded, since the list is full.
    play ({ on (120, 5) }, 1);
    EXPECT_EQ (held(), std::vector<int> { 120 });
    EXPECT_EQ (rig.heldNotes.size(), 127);

    play ({ on (121, 5) }, 1);
    play ({ off (121, 5) }, 1);
    // back to the newest recorded key (channel 2, note 26), not to the unrecorded 120
    EXPECT_EQ (held(), std::vector<int> { 26 });
}

TEST_F (SynthesiserTest, SampleRateReachesEveryEnvelope)
{
    // At 1000 Hz a 10 ms attack rises 0.1 per tick, so 5 rendered samples leave the envelope at
    // 0.5.
    rig.synth.setCurrentPlaybackSampleRate (1000.0);
    for (auto& op : rig.params().op)
        op.attack = 0.01f;
    // Called directly rather than through play, so the held-note list is not updated.
    rig.synth.noteOn (1, 60, 1.0f);
    rig.render (5);
    auto envelope = rig.voice (0).getEnvelope (0);
    EXPECT_FLOAT_EQ (envelope.getValue(), 5.0f / 10.0f);
    EXPECT_EQ (rig.voice (0).getSampleRate(), 1000.0);
}
} // namespace
