/*
 * Gives the update box the panel's background, fixed label and button text colours, and fixed font
 * sizes that ignore the button height and the label's own font.
 */
#include "ui/looks/UpdateCheckerLookAndFeel.h"

UpdateCheckerLookAndFeel::UpdateCheckerLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, Palette::panel);
    setColour (juce::Label::textColourId, textColour);
    setColour (juce::TextButton::buttonColourId, Palette::updateButtonOff);
    setColour (juce::TextButton::buttonOnColourId, Palette::updateButtonOn);
    setColour (juce::TextButton::textColourOffId, textColour);
    setColour (juce::TextButton::textColourOnId, Palette::brightText);
}

juce::Font UpdateCheckerLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // The height argument is ignored, so every text button in the box gets a 13 pt font whatever
    // its size.
    return juce::Font (13.0f);
}

juce::Font UpdateCheckerLookAndFeel::getLabelFont (juce::Label&)
{
    return juce::Font (13.5f);
}
