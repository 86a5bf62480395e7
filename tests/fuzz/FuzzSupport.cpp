#include "tests/fuzz/FuzzSupport.h"

#include <cmath>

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

juce::String stateText (KelvraAudioProcessor& processor)
{
    return processor.valueTreeState.copyState().toXmlString();
}

juce::String contentText (KelvraAudioProcessor& processor)
{
    auto state = processor.valueTreeState.copyState();
    state.removeProperty ("isDirty", nullptr);
    return state.toXmlString();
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

bool rendersSoundly (KelvraAudioProcessor& processor)
{
    constexpr int blockSize = 64;
    processor.setRateAndBufferSizeDetails (44100.0, blockSize);
    processor.prepareToPlay (44100.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 2; ++block)
    {
        midi.clear();
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                if (! (std::abs (buffer.getSample (c, i)) < 100.0f))
                    return false;
    }
    processor.releaseResources();
    return true;
}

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

bool survivesARoundTrip (KelvraAudioProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    KelvraAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    return sameText (contentText (processor), contentText (restored));
}
} // namespace FuzzSupport

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    return 0;
}
