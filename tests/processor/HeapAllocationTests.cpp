// Processing counted at the heap itself (malloc and its relatives), where JUCE's
// containers allocate: operator new alone misses those.

#include "processor/KelvraAudioProcessor.h"
#include "tests/common/HeapAllocations.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
std::uint64_t heapAllocationsDuring (KelvraAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto before = HeapAllocations::count();
    {
        const HeapAllocations::Watch watch;
        processor.processBlock (buffer, midi);
    }
    return HeapAllocations::count() - before;
}

TEST (HeapAllocations, CountingSeesAMalloc)
{
    const auto before = HeapAllocations::count();
    {
        const HeapAllocations::Watch watch;
        void* volatile block = std::malloc (24); // volatile: the pair may not be elided
        std::free (block);
    }
    EXPECT_EQ (HeapAllocations::count() - before, 1u);
}

// With all 16 voices busy every further note steals one, in JUCE's synthesiser.
TEST (HeapAllocations, StealingVoicesAllocatesNothing)
{
    KelvraAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    for (int note = 40; note < 56; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note - 40);
    processor.processBlock (buffer, midi);

    for (int block = 0; block < 8; ++block)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block, (juce::uint8) 100), 10);
        midi.addEvent (juce::MidiMessage::noteOn (1, 80 + block, (juce::uint8) 100), 100);
        EXPECT_EQ (heapAllocationsDuring (processor, buffer, midi), 0u) << "block " << block;
    }
}
// A block 16 times the prepared size goes in slices, each with its own events
// (and the on-screen keyboard's in the first).
TEST (HeapAllocations, ABlockLongerThanPreparedAllocatesNothing)
{
    KelvraAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    for (int block = 0; block < 4; ++block)
    {
        midi.clear();
        for (int n = 0; n < 200; ++n)
            midi.addEvent (n % 2 == 0 ? juce::MidiMessage::noteOn (1, 40 + n / 4, 0.8f) : juce::MidiMessage::noteOff (1, 40 + n / 4), n * 20);
        processor.keyboardState.noteOn (1, 90, 0.5f);
        EXPECT_EQ (heapAllocationsDuring (processor, buffer, midi), 0u) << "block " << block;
        processor.keyboardState.noteOff (1, 90, 0.0f);
    }
    EXPECT_GT (buffer.getMagnitude (0, 0, 4096), 0.0f);
}
} // namespace
