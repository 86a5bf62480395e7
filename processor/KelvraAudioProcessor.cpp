/*
 * A synthesiser processor that owns MSynthVoice voices with one MSynthSound, an effects chain, the
 * parameter state and a preset manager. prepareToPlay passes the rate, block size and channel
 * count to the sound, the voices and the effects. processBlock cuts long blocks into slices of the
 * prepared size. Each slice resets voices and effects when the state was replaced, reads the
 * parameters into the sound, updates the keyboard and held notes, renders the synth and runs the
 * effects in place. State is saved as XML in JUCE's binary form and restored only after
 * ParameterStateCheck accepts it.
 */
#include "processor/KelvraAudioProcessor.h"

#include "processor/ParameterStateCheck.h"
#include "engine/synth/SampleRate.h"
#include "engine/synth/SynthSizes.h"
#include "engine/synth/SynthSound.h"
#include "engine/voice/SynthVoice.h"
#include "processor/presets/PresetCategories.h"

#include <cmath>

juce::File getSettingsFilePath (const juce::String& productName)
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    // For the product "Kelvra" this gives <user app data>/Quorlane/Kelvra/Properties.bin.
    return appData.getChildFile ("Quorlane").getChildFile (productName).getChildFile ("Properties.bin");
}

static juce::PropertiesFile::Options propertiesFileOptions()
{
    juce::PropertiesFile::Options options;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Changes are written 3 s after the last one, per user, in compressed binary.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.processLock = nullptr;
    return options;
}

KelvraAudioProcessor::KelvraAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      propertiesFile (getSettingsFilePath ("Kelvra"), propertiesFileOptions()),
      synth (heldNoteList),
      valueTreeState (*this, nullptr, "Parameters", getParamLayout()),
      presetManager (valueTreeState, ".kvprst", "_kvprst", "Initial_Preset")
{
    // The synth takes ownership of the sound and the voices, which the destructor clears.
    synth.addSound (new MSynthSound());
    for (int i = 0; i < SynthSizes::numVoices; ++i)
        synth.addVoice (new MSynthVoice());

    presetManager.setCategories (PresetCategories::list(), categoryForPreset);

    // The readout receives a lookup from a parameter ID to its raw value pointer.
    parameterReadout.connect ([this] (const juce::String& id) { return valueTreeState.getRawParameterValue (id); });

    // Listening to the state tree is what lets valueTreeRedirected fire when replaceState swaps
    // the tree.
    valueTreeState.state.addListener (this);
}

KelvraAudioProcessor::~KelvraAudioProcessor()
{
    synth.clearVoices();
    synth.clearSounds();
}

const juce::String KelvraAudioProcessor::getName() const { return "Kelvra"; }

void KelvraAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // A rate that is no rate is ignored: the processor keeps the one it has.
    const double rate = quor::isUsableSampleRate (newSampleRate) ? newSampleRate : static_cast<double> (sampleRate);
    // The rate is stored as a float for the sounds and voices, while the synth and the effects
    // take the double.
    sampleRate = static_cast<float> (rate);
    // A negative block size becomes 0, which processBlock treats as "never slice".
    preparedBlockSize = juce::jmax (0, samplesPerBlock);
    // Space is reserved here so that filling sliceMidi during playback need not grow it, up to
    // that size.
    sliceMidi.ensureSize (sliceMidiBytes);

    synth.setCurrentPlaybackSampleRate (rate);

    const int numChannels = mainOutputChannels();
    // Only sounds that are quor::SynthSound are prepared, and only voices that are MSynthVoice get
    // the rate.
    for (int i = 0; i < synth.getNumSounds(); ++i)
        if (auto* sound = dynamic_cast<quor::SynthSound*> (synth.getSound (i).get()))
            sound->prepare (sampleRate, samplesPerBlock, numChannels);

    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<MSynthVoice*> (synth.getVoice (i)))
            voice->setSampleRate (sampleRate);

    // The effects get their spec from the same rate, block size and channel count.
    effects.prepare ({ rate, static_cast<juce::uint32> (preparedBlockSize), static_cast<juce::uint32> (numChannels) });
}

void KelvraAudioProcessor::releaseResources() {}

void KelvraAudioProcessor::seedVoiceRandomness (juce::int64 seed)
{
    // Each voice gets a distinct seed: seed 100 gives 100, 101, 102 and so on. The voices differ
    // from each other, yet a render repeats.
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<MSynthVoice*> (synth.getVoice (i)))
            voice->setRandomSeed (seed + i);
}

int KelvraAudioProcessor::mainOutputChannels() const
{
    // 0 channels when the processor has no output bus.
    return getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;
}

void KelvraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    // An unprepared processor, or a block no longer than prepared, renders in one slice with the
    // host's own events.
    if (preparedBlockSize == 0 || numSamples <= preparedBlockSize)
    {
        processSlice (buffer, midiMessages, 0, numSamples);
        return;
    }

    // A block longer than the prepared size goes in slices of that size, each
    // with its own events, as the same blocks one by one would.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        // The last slice may be shorter. With a prepared size of 512 and a block of 1300, the
        // slices are [0,512), [512,1024) and [1024,1300).
        const int end = juce::jmin (numSamples, start + preparedBlockSize);
        copySliceEvents (midiMessages, sliceMidi, start, end, numSamples);
        processSlice (buffer, sliceMidi, start, end - start);
    }
}

void KelvraAudioProcessor::copySliceEvents (const juce::MidiBuffer& block, juce::MidiBuffer& slice, int start, int end, int numSamples)
{
    // Events before the block go with its first slice, those after it with its
    // last, as they would in one call.
    slice.clear();
    // The first slice starts at the first event, so events at negative positions join it. Later
    // slices start at the first event at or after start.
    for (auto it = start == 0 ? block.cbegin() : block.findNextSamplePosition (start); it != block.cend(); ++it)
    {
        const auto event = *it;
        // The stop test never applies to the last slice, so events at or past the block's end stay
        // in it. Event positions are kept absolute because processSlice renders at start within
        // the whole buffer.
        if (event.samplePosition >= end && end < numSamples)
            break;
        slice.addEvent (event.data, event.numBytes, event.samplePosition);
    }
}

void KelvraAudioProcessor::processSlice (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, int start, int length)
{
    // exchange clears the flag as it reads it, so one replacement causes exactly one reset. The
    // flag is set on the message thread by valueTreeRedirected or by the randomiser.
    if (stateReplaced.exchange (false))
    {
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<MSynthVoice*> (synth.getVoice (i)))
                voice->hardReset();

        effects.reset();
    }

    // Parameters are read once per slice, before any event of the slice is handled.
    updateVoiceParameters();

    // The true argument also injects on-screen key presses into midiMessages, so the held-note
    // list and the synth see them.
    keyboardState.processNextMidiBuffer (midiMessages, start, length, true);
    heldNoteList.processMidi (midiMessages);

    // Only this slice's samples are cleared, which leaves the output of earlier slices intact.
    buffer.clear (start, length);
    synth.renderNextBlock (buffer, midiMessages, start, length);

    // The effects run on the slice's sub-block only.
    auto slice = juce::dsp::AudioBlock<float> (buffer).getSubBlock (static_cast<size_t> (start), static_cast<size_t> (length));
    effects.process (juce::dsp::ProcessContextReplacing<float> (slice));
}

void KelvraAudioProcessor::updateVoiceParameters()
{
    // Parameters go only to the first sound, and nothing is read when it is not an MSynthSound.
    const auto firstSound = synth.getSound (0);
    auto* sound = dynamic_cast<MSynthSound*> (firstSound.get());
    if (sound == nullptr)
        return;

    parameterReadout.readInto (sound->params, synth, effects);
}

double KelvraAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KelvraAudioProcessor::acceptsMidi() const { return true; }
bool KelvraAudioProcessor::producesMidi() const { return false; }
bool KelvraAudioProcessor::isMidiEffect() const { return false; }

bool KelvraAudioProcessor::hasEditor() const { return true; }

int KelvraAudioProcessor::getNumPrograms() { return 1; }
int KelvraAudioProcessor::getCurrentProgram() { return 0; }
void KelvraAudioProcessor::setCurrentProgram (int) {}
const juce::String KelvraAudioProcessor::getProgramName (int) { return {}; }
void KelvraAudioProcessor::changeProgramName (int, const juce::String&) {}

void KelvraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = valueTreeState.copyState();
    // Nothing is written when the state cannot be turned into XML.
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KelvraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The raw text is checked before getXmlFromBinary parses it, then the root tag, then the tree
    // itself. Any failure leaves the current state untouched.
    if (! ParameterStateCheck::hasValidText (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (valueTreeState.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! ParameterStateCheck::isUsable (tree, valueTreeState))
        return;

    // replaceState triggers valueTreeRedirected, which flags the audio thread for a reset.
    valueTreeState.replaceState (tree);
}

bool KelvraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    // Only a mono or stereo main output is accepted.
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

juce::String KelvraAudioProcessor::categoryForPreset (const juce::String& listName)
{
    return PresetCategories::categoryFor (listName);
}

void KelvraAudioProcessor::valueTreeRedirected (juce::ValueTree& tree)
{
    // Keeps this processor listening on the redirected tree, and makes the next slice hard-reset
    // the voices and clear the effects.
    tree.addListener (this);
    stateReplaced.store (true);
}
