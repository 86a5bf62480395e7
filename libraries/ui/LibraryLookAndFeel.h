#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{
// Look-and-feel operations of the library: every font in one typeface at a scale,
// rounded text fields, and a slider thumb that is a glass sphere (vertical), an
// image (horizontal) or glass pointers (two- and three-value sliders).
class LibraryLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The label text of the standalone's audio settings that gets half the font height.
    static constexpr const char* halfHeightLabelText = "Active MIDI inputs:";

    LibraryLookAndFeel (juce::Typeface::Ptr typeface, float fontScale = 1.0f, juce::Image thumbImage = {});

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label&) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    int getSliderThumbRadius (juce::Slider&) override;
    // The linear slider of LookAndFeel_V2, whose thumb is drawn by drawLinearSliderThumb.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;

    // The thumb's radius for a slider of this height.
    static float thumbRadiusFor (float height) noexcept { return height * 49.0f / 154.0f * 0.5f * 0.9f; }

private:
    juce::Font fontOfHeight (float height) const;

    juce::Typeface::Ptr typeface;
    float scale;
    juce::Image thumbImage;
};
} // namespace quor
