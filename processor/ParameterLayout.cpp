/*
 * Builds the parameter layout from ParameterTable, one parameter per entry, in the table's order
 * and with version-0 IDs. A choice entry becomes an AudioParameterChoice; any other entry becomes
 * an AudioParameterFloat with the entry's range, label and value-text functions.
 */
#include "processor/KelvraAudioProcessor.h"
#include "engine/parameters/ParameterTable.h"

namespace
{
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterTable::Parameter& p)
{
    const juce::ParameterID id { p.id, 0 };
    if (p.isChoice())
        return std::make_unique<juce::AudioParameterChoice> (id, p.name, p.choices, juce::roundToInt (p.defaultValue));

    const auto& r = p.range;
    // The range carries the entry's step, skew and symmetric-skew flag, which control snapping and
    // knob feel.
    const juce::NormalisableRange<float> range (r.start, r.end, r.interval, r.skew, r.symmetricSkew);
    const auto texts = ValueTexts::family (p.texts);
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withLabel (p.label)
                                .withCategory (juce::AudioProcessorParameter::genericParameter)
                                .withStringFromValueFunction (texts.toText)
                                .withValueFromStringFunction (texts.fromText);
    return std::make_unique<juce::AudioParameterFloat> (id, p.name, range, p.defaultValue, attributes);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout KelvraAudioProcessor::getParamLayout() const
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;
    for (const auto& p : ParameterTable::parameters())
        list.push_back (makeParameter (p));

    // The layout takes ownership of every parameter from the vector.
    return { list.begin(), list.end() };
}
