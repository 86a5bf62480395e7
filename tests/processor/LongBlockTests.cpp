#include "engine/parameters/ParameterIds.h"
#include "tests/processor/ProcessorProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int preparedSize = 256;

using Signal = std::vector<std::vector<float>>; // [channel][sample]

// Notes and a pitch bend at fixed times of the whole signal, most of them past
// the first prepared-size slice of a long block; and a key of the on-screen
// keyboard, queued before the first block.
struct TimedEvent
{
    int at;
    juce::MidiMessage message;
};

const std::vector<TimedEvent>& events()
{
    static const std::vector<TimedEvent> list {
        { 0, juce::MidiMessage::noteOn (1, 57, 0.8f) },   { 300, juce::MidiMessage::noteOn (1, 64, 0.6f) },
        { 700, juce::MidiMessage::pitchWheel (1, 12000) }, { 1100, juce::MidiMessage::noteOff (1, 57) },
        { 2900, juce::MidiMessage::noteOn (2, 69, 1.0f) }, { 4500, juce::MidiMessage::noteOff (1, 64) },
        { 6000, juce::MidiMessage::noteOff (2, 69) },
    };
    return list;
}

// A processor with the chorus and the reverb on, a second operator modulating
// the first and short envelopes, playing the events in blocks of the given lengths.
Signal render (const std::vector<int>& blockLengths)
{
    KelvraAudioProcessor processor;
    processor.seedVoiceRandomness (3);
    const auto set = [&processor] (const juce::String& id, float value) {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.valueTreeState.getParameter (id));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set (ParameterIds::chorusMix, 0.5f);
    set (ParameterIds::reverbMix, 0.4f);
    set (ParameterIds::op (2, ParameterIds::level), 0.0f);
    set (ParameterIds::mod (2, 1), 0.6f);
    set (ParameterIds::op (1, ParameterIds::release), 0.05f);
    processor.prepareToPlay (48000.0, preparedSize);
    processor.keyboardState.noteOn (1, 76, 0.5f);

    Signal out (2);
    int played = 0;
    for (int length : blockLengths)
    {
        juce::AudioBuffer<float> buffer (2, length);
        juce::MidiBuffer midi;
        for (const auto& e : events())
            if (played <= e.at && e.at < played + length)
                midi.addEvent (e.message, e.at - played);

        processor.processBlock (buffer, midi);
        for (size_t c = 0; c < 2; ++c)
            out[c].insert (out[c].end(), buffer.getReadPointer ((int) c), buffer.getReadPointer ((int) c) + length);
        played += length;
    }
    return out;
}

// The same blocks, each cut into prepared-size blocks from its start.
std::vector<int> inPreparedSizeBlocks (const std::vector<int>& blockLengths)
{
    std::vector<int> cut;
    for (int length : blockLengths)
        for (int start = 0; start < length; start += preparedSize)
            cut.push_back (std::min (preparedSize, length - start));
    return cut;
}

int firstSoundingSample (const std::vector<float>& channel)
{
    for (size_t i = 0; i < channel.size(); ++i)
        if (channel[i] != 0.0f)
            return (int) i;
    return -1;
}

class LongBlock : public ::testing::TestWithParam<int>
{
};

// The chorus mixes its dry share into every sample, and every event acts at
// its own sample: the output is bit for bit that of prepared-size blocks.
TEST_P (LongBlock, SoundsAsThePreparedSizeBlocksItHolds)
{
    const int length = GetParam();
    const std::vector<int> blocks ((size_t) (8192 / length + 1), length);

    const auto out = render (blocks);
    const auto expected = render (inPreparedSizeBlocks (blocks));
    ASSERT_EQ (out[0].size(), expected[0].size());
    EXPECT_EQ (out[0], expected[0]);
    EXPECT_EQ (out[1], expected[1]);
    EXPECT_NE (out[0], out[1]) << "the chorus and the reverb are on";
}

INSTANTIATE_TEST_SUITE_P (Lengths, LongBlock, ::testing::Values (257, 512, 1000, 4096, 8192));

// A note that starts in a later slice of one long block sounds from its own
// sample on: its phase and envelope start at 0, so its first sample is silent and the next is not.
TEST (LongBlock, ANoteInALaterSliceStartsAtItsSample)
{
    KelvraAudioProcessor processor;
    processor.prepareToPlay (48000.0, preparedSize);
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 3000);
    processor.processBlock (buffer, midi);

    const std::vector<float> left (buffer.getReadPointer (0), buffer.getReadPointer (0) + 4096);
    EXPECT_EQ (firstSoundingSample (left), 3001);
}
} // namespace
