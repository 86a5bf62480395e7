/*
 * Checks the effects stage inside the whole processor by playing one note through
 * KelvraAudioProcessor with different effect parameters. EffectsStage sets parameters, prepares
 * the processor, and runs blocks with a note-on at the first sample and an optional note-off,
 * gathering each channel's output. Most tests pair a stage with its mixes at zero with a stage
 * whose mixes are raised. They take the dry stage's output as the signal that reaches the effects,
 * then compare the other stage with chorusOf or reverbOf run on that signal. A probe reads the
 * chain's width delay, chorus, reverb and cached chorus type directly.
 */
#include "engine/parameters/ParameterIds.h"
#include "tests/engine/effects/EffectsByHand.h"
#include "tests/processor/ProcessorProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Signal = std::vector<std::vector<float>>;  // [channel][sample]

// A processor playing one note from the first block on, with the default patch
// (operator 1, a sine), on a stereo or mono output.
class EffectsStage
{
public:
    // The mono layout and the release are set before prepareToPlay, so the preparation already
    // sees them.
    EffectsStage (double rate, int blockSize, int channels = 2)
        : sampleRate (rate), preparedBlockSize (blockSize), numChannels (channels)
    {
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            EXPECT_TRUE (processor.setBusesLayout (mono));
        }
        set (ParameterIds::op (1, ParameterIds::release), 0.05f);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void set (const juce::String& id, float value)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.valueTreeState.getParameter (id));
        // The value is given in the parameter's own range and converted to 0–1 for the host call:
        // setting chorusType to 2.0 selects type 2.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Runs blocks of the given length (the prepared size by default); the very
    // first block starts the note, `noteOffAfter` samples in the note ends.
    Signal run (int numBlocks, int blockLength = 0)
    {
        // A length of 0 means the prepared block size; longer blocks test the slicing in the
        // stage.
        if (blockLength == 0)
            blockLength = preparedBlockSize;

        Signal out (static_cast<size_t> (numChannels));
        juce::AudioBuffer<float> buffer (numChannels, blockLength);
        for (int b = 0; b < numBlocks; ++b)
        {
            juce::MidiBuffer midi;
            // Only the first block of a stage's life starts the note, so a second call to run
            // continues the same note.
            if (playedSamples == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 57, 1.0f), 0);
            // The note-off goes into the block that holds sample noteOffAfter, at its offset in
            // that block: with 2000 and blocks of 256 it lands in the block covering 1792–2047, at
            // offset 208.
            if (playedSamples <= noteOffAfter && noteOffAfter < playedSamples + blockLength)
                midi.addEvent (juce::MidiMessage::noteOff (1, 57), noteOffAfter - playedSamples);

            processor.processBlock (buffer, midi);
            playedSamples += blockLength;
            for (int c = 0; c < numChannels; ++c)
                out[static_cast<size_t> (c)].insert (out[static_cast<size_t> (c)].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockLength);
        }
        return out;
    }

    const double sampleRate;
    const int preparedBlockSize;
    const int numChannels;
    // 1 << 30 is never reached in these runs, so by default the note is held.
    int noteOffAfter = 1 << 30;
    int playedSamples = 0;
    KelvraAudioProcessor processor;
    KelvraAudioProcessorProbe probe { processor };
};

float peak (const std::vector<float>& v)
{
    float p = 0.0f;
    for (auto x : v)
        p = std::max (p, std::abs (x));
    return p;
}
} // namespace

TEST (EffectsStage, BothMixesZeroGiveTheDryRenderBitForBit)
{
    EffectsStage dry (48000.0, 256);
    EffectsStage wet (48000.0, 256);
    wet.set (ParameterIds::chorusMix, 1.0f);
    wet.set (ParameterIds::reverbMix, 1.0f);

    const auto dryStart = dry.run (20);
    // The first 20 blocks must differ, which shows the effects were running and hold state when
    // both mixes drop to zero.
    EXPECT_NE (wet.run (20), dryStart);

    // The chorus and the reverb still hold their state, but add nothing.
    wet.set (ParameterIds::chorusMix, 0.0f);
    wet.set (ParameterIds::reverbMix, 0.0f);
    const auto dryTail = dry.run (20);
    EXPECT_EQ (wet.run (20), dryTail);
    // The dry tail is still audible, so the equality above compares sound and not two silences.
    EXPECT_GT (peak (dryTail[0]), 0.01f);
}

TEST (EffectsStage, ChorusMixOneOnStereoIsTheChorusOutput)
{
    EffectsStage dry (48000.0, 256);
    EffectsStage chorused (48000.0, 256);
    chorused.set (ParameterIds::chorusMix, 1.0f);

    // The stage output is stereo, but the chorus takes only the left channel, so the dry left
    // channel is its whole input.
    const auto input = dry.run (40)[0];
    const auto out = chorused.run (40);
    const auto [left, right] = chorusOf (input, 48000, 256);

    EXPECT_EQ (out[0], left);
    EXPECT_EQ (out[1], right);
    // A chorus output that differs between left and right shows the chorus widens the signal.
    EXPECT_NE (left, right);
}

TEST (EffectsStage, MonoOutputKeepsItsSignalThroughTheChorusAndTakesTheReverbAlone)
{
    EffectsStage dry (44100.0, 256, 1);
    EffectsStage chorused (44100.0, 256, 1);
    EffectsStage reverberated (44100.0, 256, 1);
    chorused.set (ParameterIds::chorusMix, 0.7f);
    reverberated.set (ParameterIds::reverbMix, 0.5f);
    // reverbSize is passed to the reverb as its decay time, so reverbOf gets the same 1.5.
    reverberated.set (ParameterIds::reverbSize, 1.5f);

    const auto input = dry.run (40)[0];
    const auto afterChorus = chorused.run (40)[0];
    const auto afterReverb = reverberated.run (40)[0];
    const auto wet = reverbOf (input, 44100.0, 256, 1.5f);

    ASSERT_EQ (afterChorus.size(), input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        // The tolerance scales with the sample's size, so the chorus may change only rounding on a
        // mono output.
        ASSERT_NEAR (afterChorus[i], input[i], 1e-6f * (std::abs (input[i]) + 1e-3f)) << i;
        ASSERT_NEAR (afterReverb[i], input[i] + 0.5f * wet[i], 1e-6f) << i;
    }
    EXPECT_GT (peak (wet), 0.01f);

    // The width delay does not move on a mono output.
    EXPECT_EQ (reverberated.probe.widthDelayIndex(), 0);
    EXPECT_EQ (peak (reverberated.probe.widthDelay()), 0.0f);
}

TEST (EffectsStage, TheReverbReachesTheRightChannelTwentyMillisecondsLater)
{
    struct Case { double rate; size_t delay; };
    for (const auto& c : { Case { 44100.0, 881 }, Case { 48000.0, 959 }, Case { 96000.0, 1919 } })
    {
        EffectsStage dry (c.rate, 512);
        EffectsStage wet (c.rate, 512);
        wet.set (ParameterIds::reverbMix, 1.0f);
        EXPECT_EQ (wet.probe.widthDelay().size(), c.delay) << c.rate;

        const auto in = dry.run (12);
        const auto out = wet.run (12);

        // first is the first sample where the wet left channel leaves the dry one, that is the
        // reverb's onset.
        size_t first = 0;
        while (first < out[0].size() && out[0][first] == in[0][first])
            ++first;
        // Enough samples must remain after first + delay to compare 500 of them.
        ASSERT_LT (first + c.delay + 500, out[0].size()) << c.rate;

        for (size_t i = 0; i < first + c.delay; ++i)
            ASSERT_EQ (out[1][i], in[1][i]) << c.rate << " Hz, sample " << i;
        // The right channel's added signal must equal the left's, shifted by the width delay
        // length.
        for (size_t k = 0; k < 500; ++k)
            ASSERT_NEAR (out[1][first + c.delay + k] - in[1][first + c.delay + k], out[0][first + k] - in[0][first + k], 1e-6f)
                << c.rate << " Hz, sample " << first + c.delay + k;
    }
}

TEST (EffectsStage, ChorusTypeIsWrittenOncePerChange)
{
    EffectsStage stage (48000.0, 256);
    auto& chorus = stage.probe.chorus();

    const auto expectType = [&] (float rate, float depth, float baseDelay, float phase) {
        EXPECT_EQ (chorus.rate, rate);
        EXPECT_EQ (chorus.depth, depth);
        EXPECT_EQ (chorus.baseDelay, baseDelay);
        EXPECT_EQ (chorus.phase, phase);
    };

    expectType (0.513f, 3.61f, 1.54f, 180.0f);
    EXPECT_EQ (stage.probe.cachedChorusType(), 0);

    stage.set (ParameterIds::chorusType, 2.0f);
    // The chorus type parameter is picked up when a block runs, not when the parameter is set.
    stage.run (1);
    expectType (9.75f, 0.34f, 3.22f, 0.0f);
    EXPECT_EQ (stage.probe.cachedChorusType(), 2);

    // The same type again writes nothing.
    chorus.rate = 42.0f;
    stage.run (3);
    EXPECT_EQ (chorus.rate, 42.0f);

    stage.set (ParameterIds::chorusType, 1.0f);
    stage.run (1);
    expectType (0.863f, 3.61f, 1.54f, 180.0f);

    // Preparing starts again from type "I"; the next block applies the parameter's type.
    stage.processor.prepareToPlay (48000.0, 256);
    expectType (0.513f, 3.61f, 1.54f, 180.0f);
    EXPECT_EQ (stage.probe.cachedChorusType(), 0);
    stage.run (1);
    expectType (0.863f, 3.61f, 1.54f, 180.0f);
}

TEST (EffectsStage, PreparationGivesTheReverbItsFixedSettingsAndTheBlockItsDecayTime)
{
    EffectsStage stage (48000.0, 256);
    stage.set (ParameterIds::reverbMix, 0.3f);
    stage.set (ParameterIds::reverbSize, 4.0f);
    auto& reverb = stage.probe.reverb();

    struct Setting { std::atomic<float>& value; float expected; };
    // These are the values the preparation writes to the reverb whatever the parameters are.
    const Setting fixed[] = {
        { reverb.diffuserModulation, 0.0f }, { reverb.modDepth, 0.2f }, { reverb.modRate, 0.3f }, { reverb.lowCutHz, 200.0f },
        { reverb.highCutHz, 8000.0f }, { reverb.inputGainDb, 1.0f }, { reverb.outputGainDb, 1.0f }, { reverb.damping, 0.4f },
        { reverb.dryLevel, 1.0f }, { reverb.wetLevel, 1.0f }, { reverb.width, 0.0f },
    };
    for (const auto& s : fixed)
        EXPECT_EQ (s.value.load(), s.expected);

    const auto* size = stage.processor.valueTreeState.getRawParameterValue (ParameterIds::reverbSize);
    stage.run (1);
    // The block copies reverbSize into decayTime exactly, and the block run with mix 0.3 leaves
    // dirty clear.
    EXPECT_EQ (reverb.decayTime.load(), size->load());
    EXPECT_NEAR (reverb.decayTime.load(), 4.0f, 1e-5f);
    EXPECT_FALSE (reverb.dirty.load());

    // An unchanged size is not written again, so nothing is recomputed.
    stage.run (1);
    EXPECT_FALSE (reverb.dirty.load());
    stage.set (ParameterIds::reverbSize, 3.0f);
    stage.set (ParameterIds::reverbMix, 0.0f);
    stage.run (1);
    // With reverbMix at 0 the changed size is still written: dirty is set and stays set after the
    // block.
    EXPECT_TRUE (reverb.dirty.load());
    EXPECT_NEAR (reverb.decayTime.load(), 3.0f, 1e-5f);
}

TEST (EffectsStage, BlockLongerThanThePreparedSizeIsMixedInPreparedSizeSlices)
{
    EffectsStage dry (48000.0, 256);
    EffectsStage chorused (48000.0, 256);
    chorused.set (ParameterIds::chorusMix, 0.5f);

    // Blocks of 512 against a stage prepared for 256: the expected chorus runs in 256-sample
    // blocks and must match to the bit.
    const auto input = dry.run (10, 512)[0];
    const auto out = chorused.run (10, 512);
    const auto [left, right] = chorusOf (input, 48000, 256);

    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (out[0][i], 0.5f * input[i] + 0.5f * left[i]) << i;
        ASSERT_EQ (out[1][i], 0.5f * input[i] + 0.5f * right[i]) << i;
    }
}

TEST (EffectsStage, ReplacedStateClearsTheTailsBeforeTheNextBlock)
{
    EffectsStage replaced (44100.0, 256);
    EffectsStage kept (44100.0, 256);
    for (auto* stage : { &replaced, &kept })
    {
        stage->set (ParameterIds::chorusMix, 1.0f);
        stage->set (ParameterIds::reverbMix, 1.0f);
        stage->set (ParameterIds::reverbSize, 5.0f);
        // The note ends at sample 2000 in both stages, so after 30 blocks any remaining sound
        // comes from the effects' tails.
        stage->noteOffAfter = 2000;
        stage->run (30);
    }

    // Without the replacement the reverb and the width delay still sound.
    EXPECT_GT (peak (kept.run (1)[1]), 1e-4f);

    juce::MemoryBlock state;
    replaced.processor.getStateInformation (state);
    replaced.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // A state round-trip raises stateReplaced, which the next block answers by clearing the chain.
    ASSERT_TRUE (replaced.processor.stateReplaced.load());

    const auto out = replaced.run (4);
    // Exact zeros on both channels and in the width delay show that the reverb, the chorus and the
    // width delay were all cleared.
    EXPECT_EQ (peak (out[0]), 0.0f);
    EXPECT_EQ (peak (out[1]), 0.0f);
    EXPECT_EQ (peak (replaced.probe.widthDelay()), 0.0f);
}

TEST (EffectsStage, BlocksBeforeTheFirstPreparationStayInsideTheBuffers)
{
    // Hosts prepare first; should one not, the empty width delay, scratch buffer
    // and reverb lines are skipped rather than read.
    KelvraAudioProcessor processor;
    for (const auto& id : { ParameterIds::chorusMix, ParameterIds::reverbMix })
        processor.valueTreeState.getParameter (id)->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    // The note-on is sent only once, since the MIDI buffer is cleared after the first block.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    for (int b = 0; b < 8; ++b)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
        // Every sample must be finite in each of the eight unprepared blocks.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }
}
