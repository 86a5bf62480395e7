#include "ui/editor/CustomKeyboardComponent.h"

CustomKeyboardComponent::CustomKeyboardComponent (juce::MidiKeyboardState& s, juce::KeyboardComponentBase::Orientation o)
    : juce::MidiKeyboardComponent (s, o)
{
}

void CustomKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                             juce::Colour lineColour, juce::Colour textColour)
{
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
}

void CustomKeyboardComponent::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                             juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, noteFillColour);
}
