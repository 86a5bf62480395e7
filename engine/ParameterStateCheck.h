#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Guards the parameter state against hostile restored trees.
namespace ParameterStateCheck
{
// True unless a PARAM child carries a "value" that is not a finite number
// (such a value would reach the audio thread as NaN or infinity).
bool hasUsableValues (const juce::ValueTree& tree);
} // namespace ParameterStateCheck
