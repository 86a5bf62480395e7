// The sustain and sostenuto pedals and the modulation wheel, sent by a host with
// the notes and judged from what the processor sounds.

#include "tests/processor/HostPlayer.h"

#include <gtest/gtest.h>

namespace
{
using Step = HostPlayer::Step;
// From HostPlayer, these are 220, 440 and 880 Hz, each with whole cycles in the measuring window.
constexpr auto A = HostPlayer::lowA, B = HostPlayer::midA, C = HostPlayer::highA;
const auto on = HostPlayer::on;
const auto off = HostPlayer::off;

// MIDI controller 64 is the sustain pedal and 66 the sostenuto pedal; 127 means down and 0 means
// up.
juce::MidiMessage sustain (bool down) { return juce::MidiMessage::controllerEvent (1, 64, down ? 127 : 0); }
juce::MidiMessage sostenuto (bool down) { return juce::MidiMessage::controllerEvent (1, 66, down ? 127 : 0); }

// Sets mode to item 1 (Mono) with no events, so the step also checks that the player starts
// silent.
const Step monoMode { { { "mode", 1.0f } }, {}, {} };

struct PedalCase
{
    const char* what;
    // Each step sets its parameters, sends its events one sample apart at the start of 200 ms of
    // sound, then compares the notes heard in the last 100 ms.
    std::vector<Step> script;
};

TEST (Pedals, HoldTheNotesTheyCatchUntilTheyLift)
{
    // In the mono cases, a new key replaces the sounding one. Releasing B while A is still held
    // returns to A, but a key already released under the pedal is not returned to, so B keeps
    // sounding until the pedal lifts.
    const PedalCase cases[] = {
        { "poly: a key released under the sustain pedal",
          { { {}, { on (A) }, { A } }, { {}, { sustain (true) }, { A } }, { {}, { off (A) }, { A } },
            { {}, { sustain (false) }, {} } } },
        { "poly: keys pressed and released under the sustain pedal",
          { { {}, { sustain (true) }, {} }, { {}, { on (A) }, { A } }, { {}, { off (A) }, { A } },
            { {}, { on (B), off (B) }, { A, B } }, { {}, { sustain (false) }, {} } } },
        { "poly: a key released before the sustain pedal goes down",
          { { {}, { on (A) }, { A } }, { {}, { off (A), sustain (true) }, {} }, { {}, { on (B), off (B) }, { B } } } },
        { "poly: sostenuto holds only the key down when it went down",
          { { {}, { on (A) }, { A } }, { {}, { sostenuto (true) }, { A } }, { {}, { on (B) }, { A, B } },
            { {}, { off (A), off (B) }, { A } }, { {}, { on (C), off (C) }, { A } }, { {}, { sostenuto (false) }, {} } } },
        { "mono: a held key under the sustain pedal, a new key, the top key released",
          { monoMode, { {}, { on (A) }, { A } }, { {}, { sustain (true) }, { A } }, { {}, { on (B) }, { B } },
            { {}, { off (B) }, { A } }, { {}, { off (A) }, { A } }, { {}, { sustain (false) }, {} } } },
        { "mono: keys released under the sustain pedal",
          { monoMode, { {}, { on (A) }, { A } }, { {}, { sustain (true), off (A) }, { A } }, { {}, { on (B) }, { B } },
            { {}, { off (B) }, { B } }, { {}, { sustain (false) }, {} } } },
        { "mono: sostenuto holds the key down when it went down",
          { monoMode, { {}, { on (A) }, { A } }, { {}, { sostenuto (true) }, { A } }, { {}, { off (A) }, { A } },
            { {}, { sostenuto (false) }, {} } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor and player per case, so no voice or pedal state carries from one case
        // into the next.
        KelvraAudioProcessor processor;
        HostPlayer player (processor);
        player.run (c.script);
    }
}

// The wheel moved all through a phrase of notes: the output is the one without it.
TEST (ModulationWheel, LeavesTheOutputBitForBit)
{
    const auto render = [] (bool mono, bool wheel)
    {
        KelvraAudioProcessor processor;
        HostPlayer player (processor);
        // Modulation, feedback, a second carrier, drift and glide: all a wheel could touch.
        for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                 { "mode", mono ? 1.0f : 0.0f }, { "op_2_ratio", 2.0f }, { "op_2_level", 0.3f }, { "mod_2_1", 0.6f },
                 { "op_6_ratio", 3.0f }, { "mod_6_1", 0.4f }, { "op_6_feedback", 0.5f }, { "drift", 0.3f }, { "glide", 0.05f } })
            player.set (id, value);
        // Both renders use the same seed, so any randomness from drift matches between the runs
        // with and without the wheel.
        processor.seedVoiceRandomness (7);

        // Sixty blocks of 480 samples, 600 ms in all.
        for (int b = 0; b < 60; ++b)
        {
            juce::MidiBuffer midi;
            const auto note = [&midi] (const juce::MidiMessage& m, int at) { midi.addEvent (m, at); };
            const auto wheelAt = [&midi, wheel] (int value, int at)
            {
                if (wheel)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, value), at);
            };
            if (b == 0)
            {
                note (HostPlayer::on (60), 0);
                wheelAt (127, 50);
                note (HostPlayer::on (64), 100);
            }
            // Thirty messages per block, with values wrapping at 128; for example, block 12 at
            // sample 32 sends (60 + 2) % 128 = 62.
            if (b >= 10 && b < 20) // a wheel movement, a message every 16 samples
                for (int at = 0; at < HostPlayer::blockSize; at += 16)
                    wheelAt (((b - 10) * 30 + at / 16) % 128, at);
            if (b == 20)
            {
                note (HostPlayer::off (64), 200);
                wheelAt (0, 300);
            }
            if (b == 30)
            {
                note (HostPlayer::on (67), 10);
                // The wheel message arrives one sample after the note-on.
                wheelAt (64, 11);
            }
            if (b == 45)
                for (int n : { 60, 67 })
                    note (HostPlayer::off (n), 5);
            player.playBlock (midi);
        }
        return player.everything();
    };

    for (bool mono : { false, true })
    {
        SCOPED_TRACE (mono ? "mono" : "poly");
        const auto withWheel = render (mono, true);
        const auto without = render (mono, false);
        ASSERT_EQ (withWheel.size(), without.size());
        // Requires a peak above 0.05, so the comparison is never between two silent signals.
        EXPECT_GT (juce::FloatVectorOperations::findMaximum (without.data(), (int) without.size()), 0.05f);
        // The index counts through the output, which holds each block's left samples followed by
        // its right samples.
        const auto differs = std::mismatch (withWheel.begin(), withWheel.end(), without.begin());
        EXPECT_TRUE (differs.first == withWheel.end()) << "first difference at sample " << (differs.first - withWheel.begin())
                                                       << ": " << *differs.first << " against " << *differs.second;
    }
}
} // namespace
