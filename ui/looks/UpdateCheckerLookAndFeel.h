#pragma once

#include "ui/looks/CustomLAF.h"

// The update box: fixed small fonts and the panel's colours.
class UpdateCheckerLookAndFeel : public CustomLAF
{
public:
    UpdateCheckerLookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label&) override;
};
