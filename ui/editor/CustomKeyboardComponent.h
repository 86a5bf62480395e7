#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The on-screen keyboard: the framework's keyboard with keys of our own drawing,
// rounded and shaded in units of key width / 25, highlighted in the look's accent.
class CustomKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    CustomKeyboardComponent (juce::MidiKeyboardState& state, juce::KeyboardComponentBase::Orientation orientation);

protected:
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    // The accent of the look-and-feel in effect (the palette's unless a CustomLAF) at
    // alpha 0xB2 for a held key, 0x80 for a hovered one, transparent otherwise.
    juce::Colour getKeyHighlightColour (bool isDown, bool isOver) const;
    // The shaded cap of a black key inside its area, by orientation.
    juce::Rectangle<float> blackKeyCap (juce::Rectangle<float> area) const;
    float unit() const;
};
