#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The on-screen keyboard: the framework's keyboard with keys of our own drawing.
class CustomKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    CustomKeyboardComponent (juce::MidiKeyboardState& state, juce::KeyboardComponentBase::Orientation orientation);

protected:
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;
};
