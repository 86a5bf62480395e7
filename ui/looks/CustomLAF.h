#pragma once

#include "ui/looks/IconHelper.h"
#include "ui/looks/LookAndFeel_Q1.h"
#include "ui/Palette.h"

// The editor's look: film-strip knobs, image-thumb sliders, flat combo boxes,
// segmented operator tabs, flat preset buttons and Lato for every text. Components
// steer it through their properties (ui/StylingProperties.h: knobType, fontScale,
// fontAudio, presetButton, cornerRadius, cornerRadiusRatio, arrowSize).
class CustomLAF : public quor::LookAndFeel_Q1
{
public:
    CustomLAF();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // The film-strip frame a knob at this position shows, and the square it is drawn into.
    static int knobFrameIndex (int frameCount, float position);
    static juce::Rectangle<int> knobSquare (int x, int y, int width, int height);
    // The strip a knob draws, chosen by its knobType property.
    const juce::Image& knobStripFor (const juce::Slider&) const;
    // Corner radius of a flat preset button.
    float presetButtonCornerRadius (const juce::Button&) const;

    juce::Colour accentColour = Palette::accent;
    juce::Colour textColour = Palette::text;
    float scale = 1.0f;

    juce::Image knobImage, carrierKnobImage, modKnobImage;
    juce::Image verticalThumbImage, horizontalThumbImage;
    fontaudio::SharedIconHelper icons;

protected:
    // Height of the button texts at a scale of 1.
    static constexpr float buttonFontHeight = 19.8f;
};

// The accent of the look-and-feel in effect for a component when that is a
// CustomLAF, else the palette's accent.
juce::Colour accentColourFor (const juce::Component&);

// Whether a button is one of the six operator tabs, named "1" to "6".
bool isOperatorTab (const juce::Button&);
