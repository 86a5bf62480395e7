#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace FuzzSupport
{
void initialise()
{
    static const auto settings = juce::File::createTempFile ("kelvra-fuzz");
    settings.createDirectory();
    setenv ("XDG_CONFIG_HOME", settings.getFullPathName().toRawUTF8(), 1);
    // Never destroyed: libFuzzer ends the process with exit(), after which JUCE's own
    // statics would already be gone.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

juce::File scratchFolder (const juce::String& name)
{
    const juce::File memory ("/dev/shm");
    const auto parent = memory.isDirectory() && memory.hasWriteAccess()
                            ? memory
                            : juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto folder = parent.getNonexistentChildFile (name, {}, false);
    folder.createDirectory();

    // Removed when the run ends (by then JUCE's own statics may be gone too).
    static struct Folders
    {
        std::vector<std::string> paths;
        ~Folders()
        {
            for (const auto& path : paths)
            {
                std::error_code ignored;
                std::filesystem::remove_all (path, ignored);
            }
        }
    } folders;
    folders.paths.push_back (folder.getFullPathName().toStdString());
    return folder;
}

juce::ValueTree state (KelvraAudioProcessor& processor)
{
    return processor.valueTreeState.copyState();
}

juce::ValueTree content (KelvraAudioProcessor& processor)
{
    auto tree = state (processor);
    tree.removeProperty ("isDirty", nullptr);
    return tree;
}

namespace
{
// True when the texts are equal; otherwise prints where they first differ.
bool sameText (const juce::String& expected, const juce::String& actual)
{
    if (expected == actual)
        return true;

    int at = 0;
    while (expected[at] == actual[at])
        ++at;
    const auto from = std::max (0, at - 60);
    std::fprintf (stderr, "texts differ at %d:\n  expected ...%s\n  actual   ...%s\n", at,
                  expected.substring (from, at + 60).toRawUTF8(), actual.substring (from, at + 60).toRawUTF8());
    return false;
}
} // namespace

// The trees first: writing both as text took much of an input's time.
bool sameState (const juce::ValueTree& expected, const juce::ValueTree& actual)
{
    return expected.isEquivalentTo (actual) || sameText (expected.toXmlString(), actual.toXmlString());
}

bool parametersAreSound (KelvraAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            return false;

        const auto normalised = ranged->getValue();
        const auto* raw = processor.valueTreeState.getRawParameterValue (ranged->paramID);
        const auto& range = ranged->getNormalisableRange();
        if (! (normalised >= 0.0f && normalised <= 1.0f) || raw == nullptr)
            return false;
        if (! (raw->load() >= range.start && raw->load() <= range.end))
            return false;
    }
    return true;
}

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 64;
} // namespace

ReusedProcessor::ReusedProcessor() : buffer (2, blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    clean = state (processor);

    // JUCE's parameter state writes a restored value back into its tree on the first
    // change of each parameter, and later only when the value differs from the one
    // before: a value the parameter cannot hold (out of range, between two choices)
    // stays in the tree as it came or not, depending on that history. Every parameter
    // changed once gives all reused processors the same history.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 1.0f : 0.0f);
    processor.valueTreeState.replaceState (clean.createCopy());
}

// Replacing the state costs more than comparing it, and a refused input left it as it
// was. The live tree is enough to tell: the parameters change only through it here,
// and a refused input is checked with their values written in.
void ReusedProcessor::reset()
{
    if (! clean.isEquivalentTo (processor.valueTreeState.state))
        processor.valueTreeState.replaceState (clean.createCopy());
    processor.stateReplaced.store (false);
    processor.keyboardState.reset();
}

// Restored into the same processor from the same clean state as the state it came
// from: JUCE's parameter state keeps a value a parameter cannot hold, or writes back
// the parameter's, depending on the value before (see the constructor).
bool ReusedProcessor::survivesARoundTrip()
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto before = content (processor);

    reset();
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    if (! processor.stateReplaced.load())
    {
        std::fprintf (stderr, "a saved state was refused\n");
        return false;
    }
    return sameState (before, content (processor));
}

bool ReusedProcessor::render (juce::MidiBuffer midi)
{
    buffer.clear();
    processor.processBlock (buffer, midi);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! (std::abs (buffer.getSample (c, i)) < 100.0f))
                return false;
    return true;
}

bool ReusedProcessor::rendersSoundly()
{
    processor.seedVoiceRandomness (1);
    processor.stateReplaced.store (true);

    juce::MidiBuffer start;
    start.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    start.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    return render (start) && render ({});
}
} // namespace FuzzSupport

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    return 0;
}
