#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "engine/synth/HeldNoteList.h"
#include "engine/parameters/ParameterReadout.h"
#include "engine/synth/Synthesiser.h"
#include "engine/effects/EffectsChain.h"
#include "processor/presets/PresetManager.h"

#include <atomic>

// The properties file of the given product: "Properties.bin" in Quorlane/<product>
// under the user's application-data folder.
juce::File getSettingsFilePath (const juce::String& productName);

class KelvraAudioProcessor : public juce::AudioProcessor,
                             public juce::ValueTree::Listener
{
public:
    KelvraAudioProcessor();
    ~KelvraAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    // Defined by the plug-in (plugin/PluginEntry.cpp), the layer that holds the editor.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void valueTreeRedirected (juce::ValueTree& treeWhichHasBeenChanged) override;

    // Seeds the random source of every voice (noise, drift), so that an offline
    // render repeats exactly. Message thread, while no block is processed.
    void seedVoiceRandomness (juce::int64 seed);

    // The category of a factory preset's list name, "FX" for a name no category lists.
    static juce::String categoryForPreset (const juce::String& listName);

    // Members in construction order; access alternates so that the order holds.
    juce::PropertiesFile propertiesFile;

private:
    HeldNoteList heldNoteList;
    quor::Synthesiser synth;

public:
    juce::MidiKeyboardState keyboardState;
    juce::AudioProcessorValueTreeState valueTreeState;

private:
    // The reverb with its mix and width delay, the chorus with its mix, the
    // scratch buffer and the cached chorus type.
    EffectsChain effects;

public:
    quor::PresetManager presetManager;

private:
    float sampleRate = 44100.0f;
    // The block size of the last preparation: a longer block goes in slices of it.
    int preparedBlockSize = 0;
    // The events of one slice of a longer block, with room reserved at preparation.
    juce::MidiBuffer sliceMidi;
    static constexpr size_t sliceMidiBytes = 4096;

    // The cached raw-value pointers of all parameters.
    ParameterReadout parameterReadout;

public:
    std::atomic<bool> stateReplaced { false };

private:
    juce::AudioProcessorValueTreeState::ParameterLayout getParamLayout() const;

    int mainOutputChannels() const;

    // What a block does after flushing denormals (state reset, parameters, keys,
    // held notes, render, effects), over samples [start, start + length) of the
    // buffer with the events of that range.
    void processSlice (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, int start, int length);
    // The events of the block's samples [start, end) into slice, at their positions.
    static void copySliceEvents (const juce::MidiBuffer& block, juce::MidiBuffer& slice, int start, int end, int numSamples);

    // Copies the parameter values of this block into the sound's voice
    // parameters, the play mode and the effect settings.
    void updateVoiceParameters();

    friend struct KelvraAudioProcessorProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvraAudioProcessor)
};
