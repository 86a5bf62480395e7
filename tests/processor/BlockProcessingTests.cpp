/*
 * Tests KelvraAudioProcessor by calling processBlock directly and inspecting the synthesiser, its
 * voices, sound and held-note list through the probe. The fixture prepares at 48 kHz with
 * 256-sample blocks, and each block starts from a buffer filled with 0.123, so any sample
 * processing leaves untouched shows up. Two more tests run HostPlayer scripts to check that a
 * play-mode change applies before its block's notes. On x86-64, another test checks the SSE
 * control register during and after a block.
 */
#include "engine/parameters/ParameterIds.h"
#include "tests/processor/HostPlayer.h"
#include "tests/processor/ProcessorProbe.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace
{
class BlockProcessingTest : public ::testing::Test
{
protected:
    // op 1's attack and release are made very short, so a note sounds within one block and dies
    // within a block or two after its note-off.
    BlockProcessingTest()
    {
        processor.prepareToPlay (48000.0, blockSize);
        set (ParameterIds::op (1, ParameterIds::attack), 0.001f);
        set (ParameterIds::op (1, ParameterIds::release), 0.001f);
    }

    // value is in the parameter's own range and is converted to the 0..1 form
    // setValueNotifyingHost expects. id must name a ranged parameter.
    void set (const juce::String& id, float value)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.valueTreeState.getParameter (id));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // One block into a buffer full of garbage, which processing must clear.
    void block (juce::MidiBuffer midi = {})
    {
        // avoidReallocating keeps the existing storage. The fill then overwrites everything, so a
        // channel the processor does not write keeps 0.123.
        buffer.setSize (2, blockSize, false, false, true);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.123f, blockSize); // must be cleared
        processor.processBlock (buffer, midi);
    }

    // Peak of channel 0 from sample from to the end of the block.
    float peak (int from = 0) const { return buffer.getMagnitude (0, from, blockSize - from); }

    static juce::MidiBuffer notes (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
    {
        juce::MidiBuffer midi;
        for (const auto& [message, at] : events)
            midi.addEvent (message, at);
        return midi;
    }

    int activeVoices()
    {
        int count = 0;
        for (int v = 0; v < probe.synth().getNumVoices(); ++v)
            count += probe.voice (v).isVoiceActive() ? 1 : 0;
        return count;
    }

    static constexpr int blockSize = 256;
    KelvraAudioProcessor processor;
    KelvraAudioProcessorProbe probe { processor };
    juce::AudioBuffer<float> buffer { 2, blockSize };
};

TEST_F (BlockProcessingTest, BuildsOneSoundAndSixteenVoices)
{
    EXPECT_EQ (probe.synth().getNumSounds(), 1);
    EXPECT_EQ (probe.synth().getNumVoices(), 16);
    EXPECT_EQ (probe.voice (3).getSampleRate(), 48000.0);
    EXPECT_FALSE (probe.synth().isMono());
}

// These values are in parameter units. Op numbers in ids are 1-based and the arrays are 0-based,
// so op 2 becomes op[1]. Decibels become linear gain: -6 dB gives 10^(-6/20), about 0.501.
TEST_F (BlockProcessingTest, CopiesTheParametersIntoTheSound)
{
    set (ParameterIds::op (2, ParameterIds::ratio), 3.5f);
    set (ParameterIds::op (2, ParameterIds::fine), -20.0f);
    set (ParameterIds::op (3, ParameterIds::gain), -6.0f);
    set (ParameterIds::op (4, ParameterIds::vel), 0.3f);
    set (ParameterIds::op (5, ParameterIds::shape), 3.0f);
    set (ParameterIds::op (6, ParameterIds::sustain), 0.4f);
    set (ParameterIds::mod (5, 2), 0.7f);
    set (ParameterIds::glide, 0.5f);
    set (ParameterIds::drift, 0.25f);
    set (ParameterIds::feedback, 0.6f);
    set (ParameterIds::masterOut, -12.0f);
    block();

    const auto& p = probe.sound().params;
    EXPECT_FLOAT_EQ (p.op[1].ratio, 3.5f);
    EXPECT_NEAR (p.op[1].fine, -20.0f, 1e-4f);
    EXPECT_NEAR (p.op[2].gain, std::pow (10.0, -6.0 / 20.0), 1e-6);
    EXPECT_NEAR (p.op[3].velSens, 0.3f, 1e-6f);
    EXPECT_EQ (p.op[4].shape, 3);
    EXPECT_NEAR (p.op[5].sustain, 0.4f, 1e-6f);
    EXPECT_EQ (p.op[5].velSens, 0.0f);
    // mod(5, 2) lands in matrix[4][1], while matrix[1][4] stays zero, so the indices are not
    // swapped.
    EXPECT_NEAR (p.matrix[4][1], 0.7f, 1e-6f);
    EXPECT_EQ (p.matrix[1][4], 0.0f);
    EXPECT_NEAR (p.glide, 0.5f, 1e-6f);
    EXPECT_NEAR (p.drift, 0.25f, 1e-6f);
    EXPECT_NEAR (p.feedback, 0.6f, 1e-6f);
    EXPECT_NEAR (p.master, std::pow (10.0, -12.0 / 20.0), 1e-6);
}

TEST_F (BlockProcessingTest, DecibelThresholds)
{
    // An op gain of -60 dB becomes exactly 0, while -59.9 dB follows the normal conversion. Master
    // at -60 dB stays 0.001, so only the operator gain has this floor.
    const struct { const char* id; float dB; double gain; } cases[] = {
        { "op_1_gain", -60.0f, 0.0 }, { "op_1_gain", -59.9f, std::pow (10.0, -59.9 / 20.0) },
        { "op_1_gain", 0.0f, 1.0 }, { "master_out", -60.0f, 0.001 }, { "master_out", 6.0f, std::pow (10.0, 6.0 / 20.0) },
    };
    for (const auto& c : cases)
    {
        // A fresh processor for each case keeps the gains of earlier cases out.
        KelvraAudioProcessor p;
        KelvraAudioProcessorProbe pr (p);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.valueTreeState.getParameter (c.id));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.dB));
        p.prepareToPlay (48000.0, 4800);
        juce::AudioBuffer<float> out (2, 4800);
        auto midi = notes ({ { juce::MidiMessage::noteOn (1, 69, 1.0f), 0 } });
        p.processBlock (out, midi);
        const double gain = juce::String (c.id) == "op_1_gain" ? pr.sound().params.op[0].gain : pr.sound().params.master;
        EXPECT_NEAR (gain, c.gain, c.gain * 1e-5) << c.id << " " << c.dB;
        // Skips the first 480 samples (10 ms) and expects a full-velocity A4 to peak at 0.2 times
        // the gain. The 1e-9 term keeps the tolerance above zero when the gain is 0.
        EXPECT_NEAR (out.getMagnitude (0, 480, 4320), 0.2 * c.gain, 0.2 * c.gain * 1e-4 + 1e-9) << c.id << " " << c.dB;
        EXPECT_EQ (out.getMagnitude (1, 0, 4800), out.getMagnitude (0, 0, 4800));
    }
}

TEST_F (BlockProcessingTest, NoteOnAndOffInOneBlockLeaveNothingHeld)
{
    // The note-off at sample 100 lands in the same block as its note-on. The note must still
    // sound, and it must leave the held list empty.
    block (notes ({ { juce::MidiMessage::noteOn (1, 60, 1.0f), 0 }, { juce::MidiMessage::noteOff (1, 60), 100 } }));
    EXPECT_TRUE (probe.heldNoteList().isEmpty());
    EXPECT_GT (peak(), 0.05f); // it sounded in the block
    // Two more blocks, 512 samples, are enough for the 0.001 release to finish.
    block();
    block();
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (BlockProcessingTest, OnScreenKeysReachTheSynthesiserAndTheList)
{
    // Keys pressed on the keyboard state are only picked up by the next processBlock.
    processor.keyboardState.noteOn (1, 64, 0.5f);
    block();
    EXPECT_EQ (activeVoices(), 1);
    EXPECT_EQ (probe.voice (0).getCurrentlyPlayingNote(), 64);
    ASSERT_EQ (probe.heldNoteList().size(), 1);
    EXPECT_EQ (probe.heldNoteList()[0].note, 64);
    EXPECT_GT (peak(), 0.05f);

    processor.keyboardState.noteOff (1, 64, 0.0f);
    block();
    EXPECT_TRUE (probe.heldNoteList().isEmpty());
}

TEST_F (BlockProcessingTest, HostNotesLightTheKeyboard)
{
    // A host note on channel 2 must be mirrored onto the keyboard state, and its note-off must
    // clear it.
    block (notes ({ { juce::MidiMessage::noteOn (2, 70, 1.0f), 10 } }));
    EXPECT_TRUE (processor.keyboardState.isNoteOn (2, 70));
    block (notes ({ { juce::MidiMessage::noteOff (2, 70), 10 } }));
    EXPECT_FALSE (processor.keyboardState.isNoteOn (2, 70));
}

TEST_F (BlockProcessingTest, PlayModeSwitchReleasesTheVoices)
{
    // Release is raised to 0.01 so the voices are still releasing in the block after the switch.
    set (ParameterIds::op (1, ParameterIds::release), 0.01f);
    block (notes ({ { juce::MidiMessage::noteOn (1, 60, 1.0f), 0 }, { juce::MidiMessage::noteOn (1, 64, 1.0f), 0 } }));
    EXPECT_EQ (activeVoices(), 2);
    // Mode 1 is checked below to mean mono with legato. The switch must release both sounding
    // voices and forget the held notes.
    set (ParameterIds::mode, 1.0f);
    block();
    EXPECT_TRUE (probe.synth().isMono());
    EXPECT_TRUE (probe.synth().isLegato());
    EXPECT_TRUE (probe.heldNoteList().isEmpty());
    for (int v = 0; v < 2; ++v)
        EXPECT_EQ (probe.voice (v).getEnvelope (0).getState(), quor::Envelope::releaseState);
    block();
    block();
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (BlockProcessingTest, StateReplacementSilencesTheNextBlockFromItsFirstSample)
{
    // A long release keeps the voices sounding, so silence in the next block can only come from
    // the state replacement.
    set (ParameterIds::op (1, ParameterIds::release), 2.0f);
    block (notes ({ { juce::MidiMessage::noteOn (1, 60, 1.0f), 0 }, { juce::MidiMessage::noteOn (1, 67, 1.0f), 0 } }));
    block();
    EXPECT_GT (peak(), 0.05f);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (processor.stateReplaced.load());

    block();
    EXPECT_FALSE (processor.stateReplaced.load());
    // Silence from the first sample on both channels shows the whole block was cleared, not faded.
    EXPECT_EQ (peak(), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, blockSize), 0.0f);
    EXPECT_EQ (activeVoices(), 0);
    // Voices are stopped, but the held list survives the replacement, and a new note still plays.
    EXPECT_EQ (probe.heldNoteList().size(), 2); // the held keys are kept

    block (notes ({ { juce::MidiMessage::noteOn (1, 72, 1.0f), 0 } }));
    EXPECT_GT (peak(), 0.05f);
}

TEST_F (BlockProcessingTest, MonoOutputGetsTheSignalToo)
{
    // Only one channel is passed while the fixture's buffer has two, yet the note must still reach
    // it.
    juce::AudioBuffer<float> mono (1, blockSize);
    auto midi = notes ({ { juce::MidiMessage::noteOn (1, 60, 1.0f), 0 } });
    processor.processBlock (mono, midi);
    EXPECT_GT (mono.getMagnitude (0, 0, blockSize), 0.05f);
}
// A block that carries a change of play mode and a note-on: the mode is applied
// before the notes, so the new note plays, and is remembered, in the new mode.
TEST (BlockOrder, APlayModeChangeTakesEffectBeforeTheNotesOfItsBlock)
{
    using Step = HostPlayer::Step;
    const auto on = HostPlayer::on;
    const auto off = HostPlayer::off;
    constexpr auto A = HostPlayer::lowA, B = HostPlayer::midA, C = HostPlayer::highA;

    const struct
    {
        const char* what;
        std::vector<Step> script;
    } cases[] = {
        { "to mono", // A, held across the switch, is forgotten; B is the newest key held
          { { {}, { on (A) }, { A } }, { { { "mode", 1.0f } }, { on (B) }, { B } }, { {}, { on (C) }, { C } },
            { {}, { off (C) }, { B } }, { {}, { off (B) }, {} } } },
        { "to poly",
          { { { { "mode", 1.0f } }, { on (A) }, { A } }, { { { "mode", 0.0f } }, { on (B) }, { B } },
            { {}, { on (C) }, { B, C } } } },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh processor, and SCOPED_TRACE names the case in any failure inside
        // run.
        SCOPED_TRACE (c.what);
        KelvraAudioProcessor processor;
        HostPlayer player (processor);
        player.run (c.script);
    }
}

#if defined(__x86_64__) || defined(_M_X64)
// Reads the floating-point control register when the keyboard state passes on a
// host's note-on, which it does inside processBlock, before the render.
struct ControlRegisterProbe : juce::MidiKeyboardState::Listener
{
    // Samples MXCSR at the moment the note-on is passed on, which is inside the block. calls lets
    // the test check that this happened exactly once.
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override
    {
        seen = _mm_getcsr();
        ++calls;
    }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    unsigned seen = 0;
    int calls = 0;
};

// Flush-to-zero and denormals-are-zero for the block, the caller's mode after it.
TEST (BlockEnvironment, DenormalsAreFlushedForTheBlock)
{
    // MXCSR bit masks: flush-to-zero is bit 15, denormals-are-zero is bit 6, and the exception
    // flags are bits 0–5.
    constexpr unsigned flushToZero = 0x8000, denormalsAreZero = 0x0040;
    constexpr unsigned exceptionFlags = 0x003F; // sticky, raised by any arithmetic
    const unsigned callers = _mm_getcsr();
    // Both modes are cleared first, so finding them set during the block proves the processor set
    // them.
    _mm_setcsr (callers & ~(flushToZero | denormalsAreZero));
    const unsigned before = _mm_getcsr();

    KelvraAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    ControlRegisterProbe probe;
    processor.keyboardState.addListener (&probe);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    processor.processBlock (buffer, midi);
    const unsigned after = _mm_getcsr();
    // The listener is removed before probe, declared after processor, is destroyed.
    processor.keyboardState.removeListener (&probe);
    // The caller's register is restored before any ASSERT can return early from the test.
    _mm_setcsr (callers);

    ASSERT_EQ (probe.calls, 1);
    EXPECT_EQ (probe.seen & flushToZero, flushToZero);
    EXPECT_EQ (probe.seen & denormalsAreZero, denormalsAreZero);
    // Exception flags are masked out because the block's arithmetic may set them. Every other bit
    // must come back as it was.
    EXPECT_EQ (after & ~exceptionFlags, before & ~exceptionFlags);
}
#endif
} // namespace
