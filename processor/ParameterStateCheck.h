#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Guards the parameter state against hostile restored trees and state blocks.
namespace ParameterStateCheck
{
// True unless a child that names one of the state's parameters by its "id" carries
// a "value" that is not a finite number (such a value would reach the audio thread
// as NaN or infinity), or two children name the same parameter (which of them the
// parameter follows would change between a save and the next load). Children that
// name no parameter have no effect and are not judged. An element anywhere in the
// tree that gives an attribute twice makes it unusable too (the tree reads the first,
// a save writes the last).
bool isUsable (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state);

// True when the text of a binary XML state block (JUCE's "VC2!" layout) is valid
// UTF-8 up to its end or its first zero byte: JUCE's XML reader runs past the end
// of text that is not.
bool hasValidText (const void* data, int sizeInBytes);
} // namespace ParameterStateCheck
