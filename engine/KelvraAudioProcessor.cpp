#include "engine/KelvraAudioProcessor.h"

#include "engine/ParameterIds.h"
#include "engine/ParameterStateCheck.h"
#include "presets/PresetCategories.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

juce::File getSettingsFilePath (const juce::String& productName)
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return appData.getChildFile ("Quorlane").getChildFile (productName).getChildFile ("Properties.bin");
}

bool isDpiUnawareHostPath (const juce::String& executablePath)
{
    return executablePath.toLowerCase().contains ("audacity");
}

bool fixHostDpiAwareness()
{
    const auto hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
    if (! isDpiUnawareHostPath (hostPath))
        return false;

   #if JUCE_WINDOWS
    if (auto* user32 = GetModuleHandleW (L"user32.dll"))
    {
        using GetThreadContext = DPI_AWARENESS_CONTEXT (WINAPI*)();
        using SetProcessContext = BOOL (WINAPI*) (DPI_AWARENESS_CONTEXT);
        using ContextsEqual = BOOL (WINAPI*) (DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);

        auto getThread = reinterpret_cast<GetThreadContext> (GetProcAddress (user32, "GetThreadDpiAwarenessContext"));
        auto setProcess = reinterpret_cast<SetProcessContext> (GetProcAddress (user32, "SetProcessDpiAwarenessContext"));
        auto equal = reinterpret_cast<ContextsEqual> (GetProcAddress (user32, "AreDpiAwarenessContextsEqual"));

        if (getThread != nullptr && setProcess != nullptr && equal != nullptr)
        {
            const auto current = getThread();
            if (equal (current, DPI_AWARENESS_CONTEXT_UNAWARE) || equal (current, DPI_AWARENESS_CONTEXT_UNAWARE_GDISCALED))
                setProcess (DPI_AWARENESS_CONTEXT_UNAWARE);
        }
    }
   #endif

    return true;
}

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

KelvraAudioProcessor::KelvraAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      propertiesFile (getSettingsFilePath ("Kelvra"), propertiesFileOptions()),
      valueTreeState (*this, nullptr, "Parameters", getParamLayout()),
      presetManager (valueTreeState, ".kvprst", "_kvprst", "Initial_Preset")
{
    presetManager.setCategories (PresetCategories::list(), categoryForPreset);

    for (int op = 1; op <= ParameterIds::numOperators; ++op)
        for (size_t field = 0; field < ParameterIds::operatorSuffixes.size(); ++field)
            if (! (op == 6 && field == ParameterIds::vel))
                operatorParams[op - 1][field] = valueTreeState.getRawParameterValue (ParameterIds::op (op, ParameterIds::operatorSuffixes[field]));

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

    valueTreeState.state.addListener (this);
}

KelvraAudioProcessor::~KelvraAudioProcessor() = default;

const juce::String KelvraAudioProcessor::getName() const { return "Kelvra"; }

void KelvraAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = static_cast<float> (newSampleRate);
}

void KelvraAudioProcessor::releaseResources() {}

void KelvraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    stateReplaced.exchange (false);

    keyboardState.processNextMidiBuffer (midiMessages, 0, buffer.getNumSamples(), true);

    buffer.clear();
}

double KelvraAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KelvraAudioProcessor::acceptsMidi() const { return true; }
bool KelvraAudioProcessor::producesMidi() const { return false; }
bool KelvraAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* KelvraAudioProcessor::createEditor()
{
    [[maybe_unused]] static const bool dpiFixed = fixHostDpiAwareness();
    return new juce::GenericAudioProcessorEditor (*this);
}

bool KelvraAudioProcessor::hasEditor() const { return true; }

int KelvraAudioProcessor::getNumPrograms() { return 1; }
int KelvraAudioProcessor::getCurrentProgram() { return 0; }
void KelvraAudioProcessor::setCurrentProgram (int) {}
const juce::String KelvraAudioProcessor::getProgramName (int) { return {}; }
void KelvraAudioProcessor::changeProgramName (int, const juce::String&) {}

void KelvraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = valueTreeState.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KelvraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (valueTreeState.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! ParameterStateCheck::hasUsableValues (tree))
        return;

    valueTreeState.replaceState (tree);
}

bool KelvraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

juce::String KelvraAudioProcessor::categoryForPreset (const juce::String& listName)
{
    return PresetCategories::categoryFor (listName);
}

void KelvraAudioProcessor::valueTreeRedirected (juce::ValueTree& tree)
{
    tree.addListener (this);
    stateReplaced.store (true);
}
