/*
 * Builds a synthesiser with 16 voices and one shared sound, keeps pointers to the raw values of
 * the parameter tree, and on each block copies those values into the sound's shared params before
 * rendering the voices and then running chorus and reverb in place on the buffer. prepareToPlay
 * has to run before processBlock, because it sets the sample rates, the scratch buffer, the width
 * delay and the effect state that the render steps read. When the parameter tree is replaced,
 * valueTreeRedirected raises an atomic flag, and the next processBlock clears it and hard-resets
 * every voice and effect before anything is read. The helpers at the top locate the per-user
 * settings file and adjust the process's DPI awareness for one host.
 */
#include "engine/KelvraAudioProcessor.h"

#include "engine/ParameterIds.h"
#include "engine/ParameterStateCheck.h"
#include "engine/effects/FixedReverbSettings.h"
#include "engine/effects/RingIndex.h"
#include "engine/SynthSound.h"
#include "engine/SynthVoice.h"
#include "presets/PresetCategories.h"
#include "ui/editor/KelvraAudioProcessorEditor.h"

#include <cmath>

#if JUCE_WINDOWS
 #include <windows.h>
#endif

// The result is the user's application-data directory, then a fixed folder, then the product name,
// then Properties.bin.
juce::File getSettingsFilePath (const juce::String& productName)
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return appData.getChildFile ("Quorlane").getChildFile (productName).getChildFile ("Properties.bin");
}

// The path is lowercased first, so the match ignores case, and a match anywhere in the path
// counts, including in a folder name.
bool isDpiUnawareHostPath (const juce::String& executablePath)
{
    return executablePath.toLowerCase().contains ("audacity");
}

#if JUCE_WINDOWS
// A function of a loaded module, looked up by name at run time (null when absent).
template <typename Function>
static Function exportedFunction (HMODULE module, const char* name)
{
    // The detour through void* turns the generic procedure pointer from GetProcAddress into the
    // typed function pointer.
    return reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (module, name)));
}
#endif

// Returns true for any matching host, even off Windows or when the lookups below fail, and only on
// Windows does it change anything; createEditor calls it once per process.
bool fixHostDpiAwareness()
{
    const auto hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
    if (! isDpiUnawareHostPath (hostPath))
        return false;

   #if JUCE_WINDOWS
    // GetModuleHandleW only finds user32 if it is already loaded and never loads it.
    if (auto* user32 = GetModuleHandleW (L"user32.dll"))
    {
        using GetThreadContext = DPI_AWARENESS_CONTEXT (WINAPI*)();
        using SetProcessContext = BOOL (WINAPI*) (DPI_AWARENESS_CONTEXT);
        using ContextsEqual = BOOL (WINAPI*) (DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);

        // The three functions are resolved by name instead of being linked, so if any of them is
        // missing the change is skipped without error.
        const auto getThread = exportedFunction<GetThreadContext> (user32, "GetThreadDpiAwarenessContext");
        const auto setProcess = exportedFunction<SetProcessContext> (user32, "SetProcessDpiAwarenessContext");
        const auto equal = exportedFunction<ContextsEqual> (user32, "AreDpiAwarenessContextsEqual");

        if (getThread != nullptr && setProcess != nullptr && equal != nullptr)
        {
            const auto current = getThread();
            // The whole process is made unaware only when the calling thread already runs unaware
            // or GDI-scaled; any other awareness is left alone.
            if (equal (current, DPI_AWARENESS_CONTEXT_UNAWARE) || equal (current, DPI_AWARENESS_CONTEXT_UNAWARE_GDISCALED))
                setProcess (DPI_AWARENESS_CONTEXT_UNAWARE);
        }
    }
   #endif

    return true;
}

namespace
{
// The constructor adds this many voices, which caps polyphony at 16 notes.
constexpr int numVoices = 16;
// Levels at or below these give silence.
constexpr float operatorSilenceDb = -60.0f;
constexpr float masterSilenceDb = -100.0f;
} // namespace

// Per-user, case-sensitive keys, compressed binary storage, written 3000 ms after a change, with
// no lock shared between processes.
static juce::PropertiesFile::Options propertiesFileOptions()
{
    juce::PropertiesFile::Options options;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.processLock = nullptr;
    return options;
}

// presetManager is constructed from valueTreeState and synth from heldNoteList, so each of them
// must already exist when these initialisers run.
KelvraAudioProcessor::KelvraAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      propertiesFile (getSettingsFilePath ("Kelvra"), propertiesFileOptions()),
      synth (heldNoteList),
      valueTreeState (*this, nullptr, "Parameters", getParamLayout()),
      presetManager (valueTreeState, ".kvprst", "_kvprst", "Initial_Preset")
{
    // The synthesiser takes ownership of the sound and of each voice allocated with new, and
    // clearVoices and clearSounds in the destructor release them.
    synth.addSound (new MSynthSound());
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new MSynthVoice());

    presetManager.setCategories (PresetCategories::list(), categoryForPreset);

    // Operator 6's velocity field is never looked up; read in updateVoiceParameters skips null
    // pointers, so that slot must stay null.
    for (int op = 1; op <= ParameterIds::numOperators; ++op)
        for (size_t field = 0; field < ParameterIds::operatorSuffixes.size(); ++field)
            if (! (op == 6 && field == ParameterIds::vel))
                operatorParams[op - 1][field] = valueTreeState.getRawParameterValue (ParameterIds::op (op, ParameterIds::operatorSuffixes[field]));

    // Only the lower triangle is filled, where source i is above target j, stored zero-based: mod
    // (2, 1) goes to modParams[1][0].
    for (int i = 2; i <= ParameterIds::numOperators; ++i)
        for (int j = 1; j < i; ++j)
            modParams[i - 1][j - 1] = valueTreeState.getRawParameterValue (ParameterIds::mod (i, j));

    modeParam = valueTreeState.getRawParameterValue (ParameterIds::mode);
    glideParam = valueTreeState.getRawParameterValue (ParameterIds::glide);
    driftParam = valueTreeState.getRawParameterValue (ParameterIds::drift);
    chorusTypeParam = valueTreeState.getRawParameterValue (ParameterIds::chorusType);
    chorusMixParam = valueTreeState.getRawParameterValue (ParameterIds::chorusMix);
    reverbMixParam = valueTreeState.getRawParameterValue (ParameterIds::reverbMix);
    reverbSizeParam = valueTreeState.getRawParameterValue (ParameterIds::reverbSize);
    masterOutParam = valueTreeState.getRawParameterValue (ParameterIds::masterOut);
    feedbackParam = valueTreeState.getRawParameterValue (ParameterIds::feedback);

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

// Order: the synth's rate, then each sound is prepared for the channel count of the main output,
// then each voice's rate, then the effects.
void KelvraAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = static_cast<float> (newSampleRate);

    synth.setCurrentPlaybackSampleRate (newSampleRate);

    const int numChannels = mainOutputChannels();
    for (int i = 0; i < synth.getNumSounds(); ++i)
        if (auto* sound = dynamic_cast<quor::SynthSound*> (synth.getSound (i).get()))
            sound->prepare (sampleRate, samplesPerBlock, numChannels);

    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<MSynthVoice*> (synth.getVoice (i)))
            voice->setSampleRate (sampleRate);

    prepareEffects (newSampleRate, samplesPerBlock);
}

void KelvraAudioProcessor::releaseResources() {}

// Each voice gets its own seed: a seed of 10 gives voices 10 through 25.
void KelvraAudioProcessor::seedVoiceRandomness (juce::int64 seed)
{
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<MSynthVoice*> (synth.getVoice (i)))
            voice->setRandomSeed (seed + i);
}

// With no output bus this returns 0, and then the sounds and the scratch buffer are prepared with
// no channels.
int KelvraAudioProcessor::mainOutputChannels() const
{
    return getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;
}

void KelvraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    // exchange reads and clears the flag in one atomic step, so a state replaced on another thread
    // causes exactly one reset, at the start of the next block and before the parameters are read
    // again.
    if (stateReplaced.exchange (false))
    {
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<MSynthVoice*> (synth.getVoice (i)))
                voice->hardReset();

        resetEffects();
    }

    // Parameters are copied before any MIDI is handled, so notes that start in this block use the
    // current values.
    updateVoiceParameters();

    // Passing true merges events from the on-screen keyboard state into midiMessages, so both
    // heldNoteList and the synth see them.
    keyboardState.processNextMidiBuffer (midiMessages, 0, buffer.getNumSamples(), true);
    heldNoteList.processMidi (midiMessages);

    // The buffer is cleared first because the synth renders into it and the buffer may still hold
    // the host's data.
    buffer.clear();
    synth.renderNextBlock (buffer, midiMessages, 0, buffer.getNumSamples());

    // Chorus comes before reverb, so the reverb receives the chorused signal.
    renderChorus (buffer);
    renderReverb (buffer);
}

// Everything goes into the params of the first sound; if sound 0 is missing or not an MSynthSound,
// this returns before updateEffectSettings as well, so the effect settings are not updated either.
void KelvraAudioProcessor::updateVoiceParameters()
{
    const auto firstSound = synth.getSound (0);
    auto* sound = dynamic_cast<MSynthSound*> (firstSound.get());
    if (sound == nullptr)
        return;

    auto& params = sound->params;
    const auto read = [] (const std::atomic<float>* pointer, auto& target, auto convert) {
        if (pointer != nullptr)
            target = convert (pointer->load());
    };
    const auto asIs = [] (float v) { return v; };

    read (feedbackParam, params.feedback, asIs);

    for (size_t k = 0; k < (size_t) ParameterIds::numOperators; ++k)
    {
        auto& op = params.op[k];
        const auto* pointers = operatorParams[k];
        read (pointers[ParameterIds::ratio], op.ratio, asIs);
        read (pointers[ParameterIds::fine], op.fine, asIs);
        // Decibels become linear gain with a floor: 0 dB gives 1, −6 dB gives about 0.5, and −60
        // dB or lower gives exactly 0.
        read (pointers[ParameterIds::gain], op.gain, [] (float dB) { return juce::Decibels::decibelsToGain (dB, operatorSilenceDb); });
        read (pointers[ParameterIds::vel], op.velSens, asIs);
        read (pointers[ParameterIds::level], op.level, asIs);
        read (pointers[ParameterIds::attack], op.attack, asIs);
        read (pointers[ParameterIds::decay], op.decay, asIs);
        read (pointers[ParameterIds::sustain], op.sustain, asIs);
        read (pointers[ParameterIds::release], op.release, asIs);
        // The shape arrives as a float and is rounded to the nearest integer, with halves rounded
        // away from zero: 1.5 becomes 2.
        read (pointers[ParameterIds::shape], op.shape, [] (float v) { return (int) std::lround (v); });
    }

    for (size_t i = 1; i < (size_t) ParameterIds::numOperators; ++i)
        for (size_t j = 0; j < i; ++j)
            read (modParams[i][j], params.matrix[i][j], asIs);

    if (modeParam != nullptr)
    {
        // One switch drives both settings: any value above 0.5 turns on mono and legato together.
        const bool mono = modeParam->load() > 0.5f;
        synth.setMono (mono);
        synth.setLegato (mono);
    }

    read (glideParam, params.glide, asIs);
    // Master output uses a lower floor than the operators: −100 dB or less gives silence.
    read (masterOutParam, params.master, [] (float dB) { return juce::Decibels::decibelsToGain (dB, masterSilenceDb); });
    read (driftParam, params.drift, asIs);

    updateEffectSettings();
}

//==============================================================================
void KelvraAudioProcessor::prepareEffects (double newSampleRate, int samplesPerBlock)
{
    // A negative block size is clamped to 0, which gives a zero-length scratch buffer.
    const auto blockLength = juce::jmax (0, samplesPerBlock);

    // The reverb is prepared for a single channel because renderReverb feeds it a mono sum.
    reverb.prepare ({ newSampleRate, static_cast<juce::uint32> (blockLength), 1 });
    applyFixedReverbSettings (reverb);

    // 20 ms through the single-precision constant, truncated: 881 samples at 44.1 kHz.
    widthDelay.assign (static_cast<size_t> (juce::jmax (0.0, newSampleRate * static_cast<double> (0.02f))), 0.0f);
    // The ring index restarts together with the freshly zeroed width delay.
    widthDelayIndex = 0;

    chorus->instanceConstants (static_cast<int> (newSampleRate));
    chorus->instanceClear();
    // Type 0 is both applied and cached, so updateEffectSettings calls applySettings again only
    // when the parameter moves to a different type.
    applyChorusType (0);
    cachedChorusType = 0;

    const int numChannels = mainOutputChannels();
    // Resizing happens only when the length or channel count has changed, so repeated prepares
    // with the same layout keep the allocation.
    if (scratchBuffer.getNumSamples() != blockLength || scratchBuffer.getNumChannels() != numChannels)
        scratchBuffer.setSize (numChannels, blockLength);
}

// Clears the state of every effect but keeps its sizes, so a reset on the audio thread does not
// reallocate.
void KelvraAudioProcessor::resetEffects()
{
    reverb.reset();
    chorus->instanceClear();
    std::fill (widthDelay.begin(), widthDelay.end(), 0.0f);
    scratchBuffer.clear();
}

void KelvraAudioProcessor::updateEffectSettings()
{
    if (reverbSizeParam != nullptr)
        reverb.setDecayTime (reverbSizeParam->load());

    if (reverbMixParam != nullptr)
        reverbMix = reverbMixParam->load();

    if (chorusTypeParam != nullptr)
    {
        // The type is truncated to an integer; an out-of-range type is still cached, but
        // applyChorusType ignores it and the previous settings stay.
        const auto type = static_cast<int> (chorusTypeParam->load());
        if (type != cachedChorusType)
        {
            cachedChorusType = type;
            applyChorusType (type);
        }
    }

    if (chorusMixParam != nullptr)
        chorusMix = chorusMixParam->load();
}

void KelvraAudioProcessor::applyChorusType (int type)
{
    if (type < 0 || type >= static_cast<int> (std::size (quor::chorusTypes)))
        return;

    chorus->applySettings (quor::chorusTypes[static_cast<size_t> (type)]);
}

// Copies the dry signal into the scratch buffer, runs the chorus in place, then crossfades: with a
// mix of 0.25, out = 0.75 × dry + 0.25 × wet. A NaN mix fails the test below and skips the chorus.
void KelvraAudioProcessor::renderChorus (juce::AudioBuffer<float>& buffer)
{
    if (! (chorusMix > 0.0f))
        return;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    const int scratchChannels = scratchBuffer.getNumChannels();
    // Samples beyond the length of the scratch buffer have no dry copy and stay fully wet.
    const int mixed = juce::jmin (scratchBuffer.getNumSamples(), numSamples);

    for (int c = 0; c < juce::jmin (numChannels, scratchChannels); ++c)
        scratchBuffer.copyFrom (c, 0, buffer, c, 0, mixed);  // clears the copy when the render is flagged silent

    // Mono in, stereo out, in place; a mono output keeps its signal.
    if (numChannels == 2)
    {
        // The input and the left output share channel 0, so the chorus overwrites its own input.
        float* inputs[] = { buffer.getWritePointer (0) };
        float* outputs[] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
        chorus->compute (numSamples, inputs, outputs);
    }

    // With no scratch channels there is no dry copy, and the output stays fully wet.
    if (scratchChannels == 0)
        return;

    const float dryShare = 1.0f - chorusMix;
    for (int c = 0; c < numChannels; ++c)
    {
        // An output channel with no scratch channel of its own reuses the last one.
        const float* dry = scratchBuffer.getReadPointer (juce::jmin (c, scratchChannels - 1));
        float* out = buffer.getWritePointer (c);
        for (int i = 0; i < mixed; ++i)
            out[i] = dryShare * dry[i] + chorusMix * out[i];
    }
}

// Sends a mono sum of the channels to the reverb, adds the wet signal scaled by reverbMix directly
// to the left channel, and adds it to the right only after the width delay; a mono output gets the
// wet signal with no delay.
void KelvraAudioProcessor::renderReverb (juce::AudioBuffer<float>& buffer)
{
    const int numChannels = buffer.getNumChannels();
    if (! (reverbMix > 0.0f) || numChannels == 0)
        return;

    const int numSamples = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;
    const auto delayLength = static_cast<int> (widthDelay.size());

    // The reverb works a run of samples at a time; its input at each sample is
    // read before the wet signal is added there.
    constexpr int runLength = 256;
    // Fixed arrays on the stack let blocks of any length be processed without allocating: a block
    // of 441 samples runs as 256 then 185.
    float input[runLength], wet[runLength];
    for (int start = 0; start < numSamples; start += runLength)
    {
        const int length = juce::jmin (runLength, numSamples - start);
        for (int i = 0; i < length; ++i)
            input[i] = right != nullptr ? (left[start + i] + right[start + i]) * 0.5f : left[start + i];

        reverb.processBlock (input, wet, length);

        for (int i = 0; i < length; ++i)
        {
            const float w = wet[i] * reverbMix;
            if (right != nullptr)
            {
                float delayed = 0.0f;
                if (delayLength > 0)
                {
                    // The old value is read before the new one is written, so the right channel
                    // lags by the full delay length, which is 881 samples at 44.1 kHz.
                    auto& slot = widthDelay[static_cast<size_t> (widthDelayIndex)];
                    delayed = slot;
                    slot = w;
                    widthDelayIndex = quor::ring::next (widthDelayIndex, delayLength);
                }
                right[start + i] += delayed;
            }
            left[start + i] += w;
        }
    }
}

double KelvraAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KelvraAudioProcessor::acceptsMidi() const { return true; }
bool KelvraAudioProcessor::producesMidi() const { return false; }
bool KelvraAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* KelvraAudioProcessor::createEditor()
{
    // The static runs the DPI change once, when the first editor is created, and never again for
    // the rest of the process.
    [[maybe_unused]] static const bool dpiFixed = fixHostDpiAwareness();
    return new KelvraAudioProcessorEditor (*this);
}

bool KelvraAudioProcessor::hasEditor() const { return true; }

int KelvraAudioProcessor::getNumPrograms() { return 1; }
int KelvraAudioProcessor::getCurrentProgram() { return 0; }
void KelvraAudioProcessor::setCurrentProgram (int) {}
const juce::String KelvraAudioProcessor::getProgramName (int) { return {}; }
void KelvraAudioProcessor::changeProgramName (int, const juce::String&) {}

void KelvraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // If the tree cannot be made into XML, destData is left untouched.
    const auto state = valueTreeState.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

// Each check that fails returns early and leaves the current state as it is; the root tag must
// match the type of the live tree.
void KelvraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! ParameterStateCheck::hasValidText (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (valueTreeState.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! ParameterStateCheck::isUsable (tree, valueTreeState))
        return;

    // replaceState reassigns the tree, which calls valueTreeRedirected below on the audio thread's
    // behalf.
    valueTreeState.replaceState (tree);
}

bool KelvraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    // Any other main output layout, including one with no channels, is refused.
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

juce::String KelvraAudioProcessor::categoryForPreset (const juce::String& listName)
{
    return PresetCategories::categoryFor (listName);
}

// The listener is added to the new tree, and the flag tells the next processBlock to hard-reset
// the voices and effects.
void KelvraAudioProcessor::valueTreeRedirected (juce::ValueTree& tree)
{
    tree.addListener (this);
    stateReplaced.store (true);
}
