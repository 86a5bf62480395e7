#pragma once

#include "engine/parameters/ParameterIds.h"
#include "engine/parameters/ValueTexts.h"

#include <juce_core/juce_core.h>

#include <vector>

// Everything about the 83 parameters besides their names in the code: ID, host
// name, range, default, label, value texts and choice items, in creation order
// (the host's parameter order). The JUCE parameters (ParameterLayout.cpp) and
// the parameter read-out are built from it.
namespace ParameterTable
{
// A range as juce::NormalisableRange takes it; interval 0 is continuous.
struct Range
{
    float start = 0.0f, end = 1.0f, interval = 0.0f, skew = 1.0f;
    bool symmetricSkew = false;
};

// Which value of the patch a parameter sets.
enum class Group
{
    operatorField, // field of operator op
    modulation,    // operator source modulating operator target
    global         // the parameter `global`
};

struct Parameter
{
    juce::String id;
    juce::String name;            // as hosts show it
    Range range {};               // a choice's is 0 to its last item index, step 1
    float defaultValue = 0.0f;    // in the parameter's own units; a choice's item index
    juce::String label;
    ValueTexts::Kind texts {};    // the value texts of a float parameter
    juce::StringArray choices;    // the items of a choice parameter, empty for a float one

    Group group {};
    int op = 0;
    ParameterIds::OperatorField field {};
    int source = 0, target = 0;
    ParameterIds::Global global {};

    bool isChoice() const noexcept { return ! choices.isEmpty(); }
};

// All parameters in creation order.
const std::vector<Parameter>& parameters();
} // namespace ParameterTable
