#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Guards the parameter state against hostile restored trees.
namespace ParameterStateCheck
{
// True unless a PARAM child that names one of the state's parameters carries a
// "value" that is not a finite number (such a value would reach the audio thread
// as NaN or infinity). Children that name no parameter have no effect and are not
// judged, whatever their value.
bool hasUsableValues (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state);
} // namespace ParameterStateCheck
