#include "engine/parameters/ParameterIds.h"
#include "tests/processor/ProcessorProbe.h"

#include <gtest/gtest.h>

#include "tests/common/AllocationCounter.h"

namespace
{
void set (KelvraAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.valueTreeState.getParameter (id));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

struct CountedBlock
{
    explicit CountedBlock (KelvraAudioProcessor& p) : processor (p)
    {
        midi.ensureSize (8192);
    }

    // Processes one block with the given events; returns the allocations it made.
    int run (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
    {
        midi.clear();
        for (const auto& [message, at] : events)
            midi.addEvent (message, at);

        return AllocationCounter::during ([this] { processor.processBlock (buffer, midi); });
    }

    KelvraAudioProcessor& processor;
    juce::AudioBuffer<float> buffer { 2, 256 };
    juce::MidiBuffer midi;
};

TEST (RealTimeSafety, CountingSeesAllocations)
{
    // Through a volatile pointer, so that no optimiser may leave out the pair
    // of new and delete (Clang does).
    int* volatile probe = nullptr;
    EXPECT_EQ (AllocationCounter::during ([&probe] { probe = new int (3); }), 1);
    delete probe;
}

TEST (RealTimeSafety, ProcessBlockAllocatesNothing)
{
    KelvraAudioProcessor processor;
    set (processor, ParameterIds::drift, 0.5f);
    set (processor, ParameterIds::glide, 0.05f);
    for (int op = 1; op <= 6; ++op)
    {
        set (processor, ParameterIds::op (op, ParameterIds::level), 0.5f);
        set (processor, ParameterIds::op (op, ParameterIds::shape), (float) (op % 5));
        set (processor, ParameterIds::op (op, ParameterIds::release), 0.02f);
    }
    set (processor, ParameterIds::mod (6, 1), 0.5f);
    set (processor, ParameterIds::feedback, 0.4f);
    set (processor, ParameterIds::chorusMix, 0.6f);
    set (processor, ParameterIds::reverbMix, 0.4f);
    processor.prepareToPlay (48000.0, 256);

    CountedBlock block (processor);
    int total = 0;
    int blocks = 0;

    // Poly: 20 notes, so that voices are stolen; then they end.
    for (int round = 0; round < 3; ++round)
    {
        for (int n = 0; n < 20; ++n)
        {
            total += block.run ({ { juce::MidiMessage::noteOn (1, 40 + n, 0.8f), n * 7 },
                                  { juce::MidiMessage::pitchWheel (1, 4000 + n * 500), 200 } });
            ++blocks;
        }
        for (int n = 0; n < 20; ++n)
        {
            total += block.run ({ { juce::MidiMessage::noteOff (1, 40 + n), 10 } });
            ++blocks;
        }
        for (int i = 0; i < 10; ++i, ++blocks)
            total += block.run ({});
    }

    // Effect settings change while the chorus and the reverb run.
    for (int type : { 2, 1, 0 })
    {
        set (processor, ParameterIds::chorusType, (float) type);
        set (processor, ParameterIds::reverbSize, 1.0f + (float) type);
        total += block.run ({ { juce::MidiMessage::noteOn (1, 60 + type, 0.9f), 0 } });
        ++blocks;
    }

    // On-screen keys, queued outside the block.
    processor.keyboardState.noteOn (1, 72, 0.7f);
    total += block.run ({});
    processor.keyboardState.noteOff (1, 72, 0.0f);
    total += block.run ({});
    blocks += 2;

    // Mono with glide: legato changes, releases back to held keys, all notes off.
    set (processor, ParameterIds::mode, 1.0f);
    for (int round = 0; round < 20; ++round, blocks += 4)
    {
        total += block.run ({ { juce::MidiMessage::noteOn (1, 50, 1.0f), 0 }, { juce::MidiMessage::noteOn (1, 57, 0.5f), 100 } });
        total += block.run ({ { juce::MidiMessage::noteOff (1, 57), 30 }, { juce::MidiMessage::noteOn (2, 62, 0.5f), 180 } });
        total += block.run ({ { juce::MidiMessage::noteOff (2, 62), 0 }, { juce::MidiMessage::noteOff (1, 50), 128 } });
        total += block.run ({ { juce::MidiMessage::allNotesOff (1), 64 } });
    }

    // Back to poly while keys sound, and a state replacement.
    total += block.run ({ { juce::MidiMessage::noteOn (1, 60, 1.0f), 0 } });
    set (processor, ParameterIds::mode, 0.0f);
    total += block.run ({});
    processor.stateReplaced = true;
    total += block.run ({ { juce::MidiMessage::noteOn (1, 61, 1.0f), 10 } });
    blocks += 3;

    EXPECT_GT (blocks, 200);
    EXPECT_EQ (total, 0);
    EXPECT_GT (block.buffer.getMagnitude (0, 0, 256), 0.0f);
}
// A block 16 times the prepared size goes in slices, each with its own events
// and the on-screen keyboard's in the first.
TEST (RealTimeSafety, ABlockLongerThanPreparedAllocatesNothing)
{
    KelvraAudioProcessor processor;
    set (processor, ParameterIds::chorusMix, 0.6f);
    set (processor, ParameterIds::reverbMix, 0.4f);
    set (processor, ParameterIds::op (1, ParameterIds::release), 0.02f);
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    int total = 0;
    for (int round = 0; round < 8; ++round)
    {
        midi.clear();
        for (int n = 0; n < 200; ++n)
            midi.addEvent (n % 2 == 0 ? juce::MidiMessage::noteOn (1, 40 + n / 4, 0.8f) : juce::MidiMessage::noteOff (1, 40 + n / 4), n * 20);
        processor.keyboardState.noteOn (1, 90, 0.5f);
        total += AllocationCounter::during ([&] { processor.processBlock (buffer, midi); });
        processor.keyboardState.noteOff (1, 90, 0.0f);
    }

    EXPECT_EQ (total, 0);
    EXPECT_GT (buffer.getMagnitude (0, 0, 4096), 0.0f);
}
} // namespace
