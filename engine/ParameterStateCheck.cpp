#include "engine/ParameterStateCheck.h"

#include <cmath>

namespace ParameterStateCheck
{
bool hasUsableValues (const juce::ValueTree& tree)
{
    static const juce::Identifier param { "PARAM" }, value { "value" };

    for (const auto& child : tree)
    {
        if (! child.hasType (param) || ! child.hasProperty (value))
            continue;

        if (! std::isfinite (static_cast<double> (child.getProperty (value))))
            return false;
    }
    return true;
}
} // namespace ParameterStateCheck
