#include "engine/parameters/ParameterIds.h"
#include "tests/common/HeldA4.h"
#include "tests/processor/ProcessorProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using HeldA4::blockSize;

void set (KelvraAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.valueTreeState.getParameter (id));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// With the default patch, A4 is in tune for the rate the processor runs at.
void expectA4At (KelvraAudioProcessor& processor, double sampleRate)
{
    HeldA4::expectInTuneAt (HeldA4::play (processor), sampleRate);
}

class UnusableSampleRate : public ::testing::TestWithParam<HeldA4::UnusableRate>
{
};

TEST_P (UnusableSampleRate, IsIgnoredAndTheNextGoodRateTunesTheNotes)
{
    const double unusable = GetParam().rate;
    KelvraAudioProcessor processor;

    // Before any good rate, the processor keeps its own: 44100 Hz.
    processor.prepareToPlay (unusable, blockSize);
    expectA4At (processor, 44100.0);

    processor.prepareToPlay (96000.0, blockSize);
    processor.prepareToPlay (unusable, blockSize);
    expectA4At (processor, 96000.0);

    processor.prepareToPlay (48000.0, blockSize);
    expectA4At (processor, 48000.0);
}

// With the chorus and the reverb on, a preparation at an unusable rate is one
// at the rate kept, and leaves nothing else behind.
TEST_P (UnusableSampleRate, PreparesAtTheKeptRateWithTheEffectsOn)
{
    const double unusable = GetParam().rate;
    const auto render = [] (std::initializer_list<double> rates) {
        KelvraAudioProcessor processor;
        processor.seedVoiceRandomness (7);
        set (processor, ParameterIds::chorusMix, 0.5f);
        set (processor, ParameterIds::reverbMix, 0.5f);
        for (double rate : rates)
            processor.prepareToPlay (rate, blockSize);
        return HeldA4::play (processor);
    };

    const auto afterDefault = render ({ 44100.0, 48000.0 });
    const auto afterGood = render ({ 48000.0, 48000.0 });
    ASSERT_EQ (HeldA4::nonFinite (afterDefault), 0);
    ASSERT_EQ (HeldA4::nonFinite (afterGood), 0);
    EXPECT_EQ (render ({ unusable, 48000.0 }), afterDefault);
    EXPECT_EQ (render ({ 48000.0, unusable }), afterGood);
}

// The synthesiser and its voices, told the rate directly, keep theirs too.
TEST_P (UnusableSampleRate, IsRefusedByTheSynthesiserAndItsVoices)
{
    const double unusable = GetParam().rate;
    KelvraAudioProcessor processor;
    KelvraAudioProcessorProbe probe (processor);
    processor.prepareToPlay (48000.0, blockSize);

    probe.synth().setCurrentPlaybackSampleRate (unusable);
    for (int v = 0; v < probe.synth().getNumVoices(); ++v)
        probe.voice (v).setSampleRate (static_cast<float> (unusable));
    expectA4At (processor, 48000.0);
}

INSTANTIATE_TEST_SUITE_P (Rates, UnusableSampleRate, HeldA4::unusableRates, HeldA4::rateName);

// Before the first preparation a voice's rate is 0: a note with drift and glide
// moves no phase and divides by nothing, so its drift stays finite, and after
// the first preparation notes are in tune.
TEST (SampleRate, NotesBeforeTheFirstPreparationLeaveNothingNonFinite)
{
    KelvraAudioProcessor processor;
    KelvraAudioProcessorProbe probe (processor);
    set (processor, ParameterIds::drift, 1.0f);
    set (processor, ParameterIds::glide, 0.1f);
    set (processor, ParameterIds::mode, 1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int b = 0; b < 8; ++b)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + b, 1.0f), 0);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE (std::isfinite (probe.voice (0).getDrift (k).driftCurrent)) << "operator " << k + 1;

    set (processor, ParameterIds::drift, 0.0f);
    set (processor, ParameterIds::glide, 0.0f);
    set (processor, ParameterIds::mode, 0.0f);
    processor.prepareToPlay (48000.0, blockSize);
    expectA4At (processor, 48000.0);
}
} // namespace
