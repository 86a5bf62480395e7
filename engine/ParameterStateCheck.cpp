/*
 * Checks a restored state tree: a PARAM child naming a known parameter must carry a finite value,
 * or the whole tree is rejected.
 */
#include "engine/ParameterStateCheck.h"

#include <cmath>

namespace ParameterStateCheck
{
bool hasUsableValues (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state)
{
    static const juce::Identifier param { "PARAM" }, id { "id" }, value { "value" };

    for (const auto& child : tree)
    {
        // Children of other types, or without a value, are skipped.
        if (! child.hasType (param) || ! child.hasProperty (value))
            continue;

        // Unknown IDs never reach a parameter, so they are not judged.
        if (state.getParameter (child.getProperty (id).toString()) == nullptr)
            continue;

        if (! std::isfinite (static_cast<double> (child.getProperty (value))))
            return false;
    }
    return true;
}
} // namespace ParameterStateCheck
