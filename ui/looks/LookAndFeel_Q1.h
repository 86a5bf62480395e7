#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{
// Quorlane's base look, which the product's looks derive from: a dark grey scheme with its own button backgrounds,
// bubbles, alert windows, popup-menu backgrounds and combo boxes.
class LookAndFeel_Q1 : public juce::LookAndFeel_V4
{
public:
    enum ColourIds
    {
        baseColourId = 0x1001,
        alertTitleColourId = 0x1100,
        alertButton1ColourId = 0x1101,
        alertButton2ColourId = 0x1102,
        alertButton3ColourId = 0x1103,
    };

    LookAndFeel_Q1();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;

    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

    // How far createAlertWindow grows JUCE's window on every side, and moves its buttons.
    static constexpr int alertGrowth = 25;
    static constexpr juce::Point<int> alertButtonShift { 25, 40 };

private:
    void colourAlertButtons (juce::AlertWindow&) const;
};

// The colour at half its alpha when the component (or a parent) is disabled.
juce::Colour withDisabledAlpha (juce::Colour colour, const juce::Component& component);
} // namespace quor
