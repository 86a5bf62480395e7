#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "engine/HeldNoteList.h"
#include "engine/Synthesiser.h"
#include "engine/effects/FaustChorus.h"
#include "engine/effects/FdnReverb.h"
#include "presets/PresetManager.h"

#include <atomic>
#include <memory>
#include <vector>

// The properties file of the given product: "Properties.bin" in Quorlane/<product>
// under the user's application-data folder.
juce::File getSettingsFilePath (const juce::String& productName);

// True when the host executable's path names the one host that needs the DPI fix.
bool isDpiUnawareHostPath (const juce::String& executablePath);

// Run once per process by createEditor; returns whether the host test matched.
bool fixHostDpiAwareness();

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
    quor::FdnReverb reverb;
    float reverbMix = 0.0f;
    std::vector<float> widthDelay;  // the reverb's wet signal on its way to the right channel
    int widthDelayIndex = 0;
    std::unique_ptr<faustChorus> chorus = createFaustChorus();
    float chorusMix = 0.0f;
    juce::AudioBuffer<float> scratchBuffer;  // the dry signal, for the chorus mix
    int cachedChorusType = 0;

public:
    quor::PresetManager presetManager;

private:
    float sampleRate = 44100.0f;

    std::atomic<float>* operatorParams[6][10] {};
    std::atomic<float>* modParams[6][6] {};
    std::atomic<float>* modeParam = nullptr;
    std::atomic<float>* glideParam = nullptr;
    std::atomic<float>* driftParam = nullptr;
    std::atomic<float>* chorusTypeParam = nullptr;
    std::atomic<float>* chorusMixParam = nullptr;
    std::atomic<float>* reverbMixParam = nullptr;
    std::atomic<float>* reverbSizeParam = nullptr;
    std::atomic<float>* masterOutParam = nullptr;
    std::atomic<float>* feedbackParam = nullptr;

public:
    std::atomic<bool> stateReplaced { false };

private:
    juce::AudioProcessorValueTreeState::ParameterLayout getParamLayout() const;

    int mainOutputChannels() const;

    // Copies the parameter values of this block into the sound's voice parameters.
    void updateVoiceParameters();

    // The effects after the render: chorus mixed with the dry signal, then the
    // reverb, its wet signal added to the left channel and, 20 ms later, to the right.
    void prepareEffects (double newSampleRate, int samplesPerBlock);
    void resetEffects();
    void updateEffectSettings();
    void applyChorusType (int type);
    void renderChorus (juce::AudioBuffer<float>& buffer);
    void renderReverb (juce::AudioBuffer<float>& buffer);

    friend struct KelvraAudioProcessorProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvraAudioProcessor)
};
