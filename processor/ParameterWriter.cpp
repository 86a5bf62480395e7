/*
 * Looks up parameters in the state by ID to read and write them. The typed calls go through the
 * parameter's range, while the normalised calls pass 0-to-1 values straight through.
 */
#include "processor/ParameterWriter.h"

namespace
{
template <typename Kind>
Kind* find (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    // Null when the ID is unknown or the parameter is of another kind, and every caller tests it.
    return dynamic_cast<Kind*> (state.getParameter (id));
}

void writePlain (juce::RangedAudioParameter& parameter, float value)
{
    // For a four-choice parameter, index 2 becomes 2/3, and values outside the range are clamped
    // to its ends.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));   // snapped to the range
}
} // namespace

ParameterWriter::ParameterWriter (juce::AudioProcessorValueTreeState& s) : state (s) {}

void ParameterWriter::setChoice (const juce::String& id, int index) const
{
    if (auto* parameter = find<juce::AudioParameterChoice> (state, id))
        writePlain (*parameter, static_cast<float> (index));
}

void ParameterWriter::setFloat (const juce::String& id, float value) const
{
    if (auto* parameter = find<juce::AudioParameterFloat> (state, id))
        writePlain (*parameter, value);
}

void ParameterWriter::setNormalised (const juce::String& id, float value) const
{
    // The value is passed without any range conversion.
    if (auto* parameter = state.getParameter (id))
        parameter->setValueNotifyingHost (value);
}

int ParameterWriter::getChoice (const juce::String& id) const
{
    const auto* parameter = find<juce::AudioParameterChoice> (state, id);
    // An unknown ID also reads as 0, which is a valid index, so the two cannot be told apart.
    return parameter != nullptr ? parameter->getIndex() : 0;
}

float ParameterWriter::getFloat (const juce::String& id) const
{
    const auto* parameter = find<juce::AudioParameterFloat> (state, id);
    return parameter != nullptr ? parameter->get() : 0.0f;
}

float ParameterWriter::getNormalised (const juce::String& id) const
{
    const auto* parameter = state.getParameter (id);
    // The normalised 0-to-1 value; an unknown ID gives 0.
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}
