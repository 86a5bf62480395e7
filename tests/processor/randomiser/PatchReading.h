#pragma once

#include "processor/KelvraAudioProcessor.h"
#include "engine/parameters/ParameterIds.h"

#include <map>
#include <set>

// Reads the patch back from the parameter objects, in plain units.
struct PatchReading
{
    explicit PatchReading (KelvraAudioProcessor& p) : processor (p) {}

    float plain (const juce::String& id) const
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    float op (int n, ParameterIds::OperatorField field) const { return plain (ParameterIds::op (n, field)); }
    float depth (int i, int j) const { return plain (ParameterIds::mod (i, j)); }

    // Every parameter's normalised value, to compare whole patches.
    std::map<juce::String, float> all() const
    {
        std::map<juce::String, float> values;
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                values[withId->paramID] = parameter->getValue();
        return values;
    }

    KelvraAudioProcessor& processor;
};

// Collects the host's view of parameter changes, and how many arrived while the
// state-replaced flag was down.
struct HostView : juce::AudioProcessorListener
{
    explicit HostView (KelvraAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostView() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        ++changes;
        changedIndices.insert (index);
        writesWithFlagDown += processor.stateReplaced.load() ? 0 : 1;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    KelvraAudioProcessor& processor;
    int changes = 0;
    std::set<int> changedIndices;
    int writesWithFlagDown = 0;
};

// Seeds far apart: juce::Random's first draws from neighbouring seeds are alike.
inline juce::int64 spreadSeed (int index)
{
    return static_cast<juce::int64> (static_cast<juce::uint64> (index) * 0x9E3779B97F4A7C15ULL + 0x2545F491ULL);
}
