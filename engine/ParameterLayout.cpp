/*
 * Builds the plugin's parameter layout: ten fields for each of the six operators (operator 6 has
 * no velocity field), then one modulation amount for each pair where a higher operator modulates a
 * lower one, then the global controls. That gives 6 × 10 − 1 = 59 operator parameters, 15 pairs
 * and 9 globals, which is the 83 of ParameterIds. The layout takes its parameters in push order,
 * so that order sets each parameter's place in the layout. It should stay in step with the
 * creation order that ParameterIds lists.
 */
#include "engine/KelvraAudioProcessor.h"
#include "engine/ParameterIds.h"
#include "engine/ValueTexts.h"

#include <cmath>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

// Everything a float parameter needs besides its ID and name; the range fields go straight into
// juce::NormalisableRange.
struct FloatSpec
{
    float start, end, interval, skew;
    bool symmetricSkew;
    float defaultValue;
    ValueTexts::Family texts;
    // Empty for most parameters; only reverb size passes " s".
    const char* label = "";
};

std::unique_ptr<juce::RangedAudioParameter> makeFloat (const juce::String& id, const juce::String& name, const FloatSpec& spec)
{
    // With symmetricSkew the skew applies outward from the middle of the range, as on the
    // fine-tune control, rather than from the start.
    const juce::NormalisableRange<float> range (spec.start, spec.end, spec.interval, spec.skew, spec.symmetricSkew);
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withLabel (spec.label)
                                .withCategory (juce::AudioProcessorParameter::genericParameter)
                                .withStringFromValueFunction (spec.texts.toText)
                                .withValueFromStringFunction (spec.texts.fromText);
    // Every parameter is created with ID version 0.
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, name, range, spec.defaultValue, attributes);
}

std::unique_ptr<juce::RangedAudioParameter> makeChoice (const juce::String& id, const juce::String& name, const juce::StringArray& items)
{
    // Choice parameters always default to their first item.
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 0 }, name, items, 0);
}

// Skew for centre at 10% of the span: under symmetric skew, a knob a quarter of its travel above
// the middle gives +10 cents of the ±100.
const float fineSkew = std::log (0.5f) / std::log (0.1f);
// Puts the knob's midpoint at a quarter of the glide range, 0.5 s of 0..2 s.
const float glideSkew = std::log (0.5f) / std::log (0.25f);

// Times from 1 ms to 5 s in 1 ms steps, with skew 0.5 giving the short times more of the knob
// travel.
FloatSpec timeSpec (float defaultValue) { return { 0.001f, 5.0f, 0.001f, 0.5f, false, defaultValue, ValueTexts::time() }; }
// A linear 0..1 amount in steps of 0.01.
FloatSpec percentSpec (float defaultValue) { return { 0.0f, 1.0f, 0.01f, 1.0f, false, defaultValue, ValueTexts::percent() }; }

void addOperator (ParameterList& list, int op)
{
    using namespace ParameterIds;
    const auto name = [op] (const char* word) { return juce::String (word) + " " + juce::String (op); };

    list.push_back (makeFloat (ParameterIds::op (op, ratio), name ("Ratio"), { 0.5f, 32.0f, 0.01f, 0.5f, false, 1.0f, ValueTexts::ratio() }));
    list.push_back (makeFloat (ParameterIds::op (op, fine), name ("Fine"), { -100.0f, 100.0f, 0.1f, fineSkew, true, 0.0f, ValueTexts::cents() }));
    list.push_back (makeFloat (ParameterIds::op (op, gain), name ("Gain"), { -60.0f, 0.0f, 0.1f, 1.0f, false, 0.0f, ValueTexts::decibels() }));
    // Operator 6 gets no velocity-sensitivity parameter, so its block has nine parameters.
    if (op != 6)
        list.push_back (makeFloat (ParameterIds::op (op, vel), name ("Vel"), percentSpec (1.0f)));
    // Only operator 1 sounds by default; the others start at level 0.
    list.push_back (makeFloat (ParameterIds::op (op, level), name ("Level"), percentSpec (op == 1 ? 1.0f : 0.0f)));
    list.push_back (makeFloat (ParameterIds::op (op, attack), name ("Attack"), timeSpec (0.005f)));
    list.push_back (makeFloat (ParameterIds::op (op, decay), name ("Decay"), timeSpec (0.3f)));
    list.push_back (makeFloat (ParameterIds::op (op, sustain), name ("Sustain"), percentSpec (1.0f)));
    list.push_back (makeFloat (ParameterIds::op (op, release), name ("Release"), timeSpec (0.01f)));
    list.push_back (makeChoice (ParameterIds::op (op, shape), name ("Shape"), { "Sine", "Triangle", "Saw", "Square", "Noise" }));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout KelvraAudioProcessor::getParamLayout() const
{
    ParameterList list;

    for (int op = 1; op <= ParameterIds::numOperators; ++op)
        addOperator (list, op);

    // Only pairs with i > j exist: for example, 2→1 and 6→5, but never 1→2.
    for (int i = 2; i <= ParameterIds::numOperators; ++i)
        for (int j = 1; j < i; ++j)
            list.push_back (makeFloat (ParameterIds::mod (i, j), "Mod " + juce::String (i) + "->" + juce::String (j), percentSpec (0.0f)));

    list.push_back (makeChoice (ParameterIds::mode, "Mode", { "Poly", "Mono" }));
    // Interval 0 leaves glide time continuous, without snapping to steps.
    list.push_back (makeFloat (ParameterIds::glide, "Glide", { 0.0f, 2.0f, 0.0f, glideSkew, false, 0.0f, ValueTexts::time() }));
    list.push_back (makeFloat (ParameterIds::drift, "Drift", percentSpec (0.0f)));
    list.push_back (makeChoice (ParameterIds::chorusType, "Chorus Type", { "I", "II", "I+II" }));
    list.push_back (makeFloat (ParameterIds::chorusMix, "Chorus Mix", percentSpec (0.0f)));
    list.push_back (makeFloat (ParameterIds::reverbMix, "Rev Wet", percentSpec (0.0f)));
    list.push_back (makeFloat (ParameterIds::reverbSize, "Rev Size", { 0.1f, 10.0f, 0.01f, 0.5f, false, 2.5f, ValueTexts::time(), " s" }));
    // Skew 2 gives the upper part of the −60..+6 dB range more of the knob travel.
    list.push_back (makeFloat (ParameterIds::masterOut, "Master Out", { -60.0f, 6.0f, 0.1f, 2.0f, false, 0.0f, ValueTexts::decibels() }));
    list.push_back (makeFloat (ParameterIds::feedback, "Op 6 Feedback", percentSpec (0.0f)));

    return { list.begin(), list.end() };
}
