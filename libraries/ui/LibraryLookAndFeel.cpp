/*
 * Button and label fonts come from fontOfHeight, after their callers multiply the height by scale.
 * Text fields get a rounded frame inset by one pixel. Linear sliders are drawn by LookAndFeel_V2,
 * while the thumb override picks a glass sphere, the thumb image or glass pointers by style, sized
 * by thumbRadiusFor rather than getSliderThumbRadius.
 */
#include "libraries/ui/LibraryLookAndFeel.h"

namespace quor
{
namespace
{
// The knob colour of LookAndFeel_V2: more saturated with keyboard focus, contrasting
// a little under the mouse and more while pressed.
juce::Colour knobColourOf (juce::Slider& slider)
{
    // A disabled slider keeps saturation 0.9 and gets no contrast, whatever the mouse does.
    const bool enabled = slider.isEnabled();
    const auto base = slider.findColour (juce::Slider::thumbColourId)
                          .withMultipliedSaturation (slider.hasKeyboardFocus (false) && enabled ? 1.3f : 0.9f);
    // Pressed is tested before hover because a drag also counts as hovering, and it must get the
    // stronger 0.2 contrast.
    if (slider.isMouseButtonDown() && enabled)
        return base.contrasting (0.2f);
    if (slider.isMouseOverOrDragging() && enabled)
        return base.contrasting (0.1f);
    return base;
}

juce::Rectangle<float> textFieldFrame (int width, int height) noexcept
{
    // The one-pixel inset keeps the 2-pixel outline stroke inside the component: 100 x 24 gives
    // (1, 1, 98, 22).
    return { 1.0f, 1.0f, static_cast<float> (width) - 2.0f, static_cast<float> (height) - 2.0f };
}

bool isVertical (juce::Slider::SliderStyle style) noexcept
{
    // LinearVertical is absent here because drawLinearSliderThumb handles it and returns earlier.
    return style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;
}
} // namespace

LibraryLookAndFeel::LibraryLookAndFeel (juce::Typeface::Ptr face, float fontScale, juce::Image thumb)
    : typeface (std::move (face)), scale (fontScale), thumbImage (std::move (thumb))
{
}

juce::Font LibraryLookAndFeel::fontOfHeight (float height) const
{
    return (typeface != nullptr ? juce::Font (typeface) : juce::Font()).withHeight (height);
}

juce::Typeface::Ptr LibraryLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return typeface != nullptr ? typeface : juce::LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Font LibraryLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return fontOfHeight (static_cast<float> (buttonHeight) * scale);
}

juce::Font LibraryLookAndFeel::getLabelFont (juce::Label& label)
{
    const float height = static_cast<float> (label.getHeight()) * scale;
    // Only a label whose text equals halfHeightLabelText exactly is halved: a 20-pixel label at
    // scale 1 gets height 10.
    return fontOfHeight (label.getText() == halfHeightLabelText ? height * 0.5f : height);
}

void LibraryLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    // The corner radius is an eighth of the height, 3 for a 24-pixel editor.
    g.fillRoundedRectangle (textFieldFrame (width, height), static_cast<float> (height) / 8.0f);
}

void LibraryLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (textFieldFrame (width, height), static_cast<float> (height) / 8.0f, 2.0f);
}

int LibraryLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // For example, height 44 gives 6.3 + 2 = 8.3, rounded to 8; height 440 gives 65.
    return juce::roundToInt (static_cast<float> (slider.getHeight()) * 63.0f / 440.0f + 2.0f);
}

void LibraryLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                           juce::Slider& slider)
{
    juce::LookAndFeel_V2::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void LibraryLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                float sliderPos, float minSliderPos, float maxSliderPos,
                                                juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using S = juce::Slider;
    // For a height of 154, t = 49 x 0.5 x 0.9 = 22.05.
    const float t = thumbRadiusFor (static_cast<float> (height));
    const auto colour = knobColourOf (slider);
    const float outline = slider.isEnabled() ? 0.8f : 0.3f;
    const auto fx = static_cast<float> (x), fy = static_cast<float> (y);
    const auto fw = static_cast<float> (width), fh = static_cast<float> (height);

    if (style == S::LinearVertical)
    {
        drawGlassSphere (g, fx + fw / 2.0f - t, sliderPos - t, 2.0f * t, colour, outline);
        return;
    }
    if (style == S::LinearHorizontal)
    {
        // Without a valid image, a horizontal slider shows no thumb.
        if (thumbImage.isValid())
            g.drawImage (thumbImage, { sliderPos - t, 0.0f, 2.0f * t, fh }, juce::RectanglePlacement::centred);
        return;
    }

    // Three-value sliders get a sphere at the middle value, then fall through to the pointers
    // below.
    if (style == S::ThreeValueVertical)
        drawGlassSphere (g, fx + fw * 0.5f - t, sliderPos - t, 2.0f * t, colour, outline);
    else if (style == S::ThreeValueHorizontal)
        drawGlassSphere (g, sliderPos - t, fy + fh * 0.5f - t, 2.0f * t, colour, outline);

    if (isVertical (style))
    {
        // limited caps the max pointer's vertical offset at 0.4 of the width on narrow sliders.
        const float limited = std::min (t, fw * 0.4f);
        // The min pointer sits left of centre but never starts left of x 0. The max pointer starts
        // at centre but never past the right edge minus its diameter.
        drawGlassPointer (g, std::max (0.0f, fx + fw * 0.5f - t * 2.0f), minSliderPos - t, t * 2.0f, colour, outline, 1);
        drawGlassPointer (g, std::min (fx + fw - t * 2.0f, fx + fw * 0.5f), maxSliderPos - limited, t * 2.0f, colour,
                          outline, 3);
    }
    else if (style == S::TwoValueHorizontal || style == S::ThreeValueHorizontal)
    {
        // The same layout turned sideways: limited uses the height, and the pointers sit above and
        // below the centre line.
        const float limited = std::min (t, fh * 0.4f);
        drawGlassPointer (g, minSliderPos - limited, std::max (0.0f, fy + fh * 0.5f - t * 2.0f), t * 2.0f, colour,
                          outline, 2);
        drawGlassPointer (g, maxSliderPos - t, std::min (fy + fh - t * 2.0f, fy + fh * 0.5f), t * 2.0f, colour,
                          outline, 4);
    }
}
} // namespace quor
