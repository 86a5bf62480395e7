/*
 * Replaces the keyboard's key drawing with rounded, gradient-shaded keys whose corners and
 * outlines scale with the key width. Each note is filled first. It is then overlaid with an accent
 * highlight when held or hovered, and outlined last so the border stays on top of the highlight.
 */
#include "ui/editor/CustomKeyboardComponent.h"

#include "ui/looks/CustomLAF.h"
#include "ui/Palette.h"

namespace
{
constexpr juce::uint8 downAlpha = 0xB2;
constexpr juce::uint8 overAlpha = 0x80;

// Key widths are given in units of 1/25 of the key width.
constexpr float unitsPerKey = 25.0f;

void outlineKey (juce::Graphics& g, juce::Rectangle<float> area, float u)
{
    g.setColour (Palette::keyOutline);
    g.drawRoundedRectangle (area, 2.5f * u, 1.5f * u);
}
} // namespace

CustomKeyboardComponent::CustomKeyboardComponent (juce::MidiKeyboardState& s, juce::KeyboardComponentBase::Orientation o)
    : juce::MidiKeyboardComponent (s, o)
{
}

float CustomKeyboardComponent::unit() const
{
    // At a key width of 37.5 the unit is 1.5, so white-key corners are 3 and outlines are 2.25
    // thick.
    return getKeyWidth() / unitsPerKey;
}

juce::Colour CustomKeyboardComponent::getKeyHighlightColour (bool isDown, bool isOver) const
{
    const auto accent = accentColourFor (*this);

    // A held key takes the stronger highlight even when it is also hovered.
    if (isDown)
        return accent.withAlpha (downAlpha);
    if (isOver)
        return accent.withAlpha (overAlpha);
    return juce::Colours::transparentBlack;
}

void CustomKeyboardComponent::drawWhiteNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                             juce::Colour, juce::Colour)
{
    const auto u = unit();

    g.setGradientFill (juce::ColourGradient (Palette::whiteKeyTop, area.getX(), area.getY(),
                                             Palette::whiteKeyBottom, area.getX(), area.getBottom(), false));
    g.fillRoundedRectangle (area, 2.0f * u);

    if (isDown || isOver)
    {
        g.setColour (getKeyHighlightColour (isDown, isOver));
        g.fillRoundedRectangle (area, 2.5f * u);
    }

    outlineKey (g, area, u);
}

juce::Rectangle<float> CustomKeyboardComponent::blackKeyCap (juce::Rectangle<float> area) const
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Clamps negative sizes to zero so that a tiny key area cannot yield an inverted rectangle.
    const auto rect = [] (float rx, float ry, float rw, float rh)
    { return juce::Rectangle<float> (rx, ry, juce::jmax (rw, 0.0f), juce::jmax (rh, 0.0f)); };

    switch (getOrientation())
    {
        // The cap is inset an eighth from each side and leaves the bottom eighth of the body
        // showing; a 16-by-80 key gets a 12-by-70 cap at x plus 2.
        case horizontalKeyboard:           return rect (x + w / 8.0f, y, 0.75f * w, 0.875f * h);
        // Vertical keyboards trim an eighth from top and bottom and leave one side's eighth
        // showing: the left for a left-facing keyboard, the right for a right-facing one.
        case verticalKeyboardFacingLeft:   return rect (x + w / 8.0f, y + h / 8.0f, 0.875f * w, 0.75f * h);
        case verticalKeyboardFacingRight:  return rect (x, y + h / 8.0f, 0.875f * w, 0.75f * h);
        // Any other orientation gets a cap that covers the whole key.
        default:                           return area;
    }
}

void CustomKeyboardComponent::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                             juce::Colour)
{
    const auto u = unit();

    g.setColour (Palette::blackKey);
    // The body is drawn before the cap and with a larger corner, so the body shows around the
    // shaded cap.
    g.fillRoundedRectangle (area, 4.0f * u);

    const auto cap = blackKeyCap (area);
    juce::ColourGradient capFill (Palette::blackKeyCapTop, cap.getX(), cap.getY(), Palette::blackKeyCapBottom, cap.getX(), cap.getBottom(), false);
    capFill.addColour (0.5, Palette::blackKeyCapMiddle);
    g.setGradientFill (capFill);
    g.fillRoundedRectangle (cap, 2.0f * u);

    if (isDown || isOver)
    {
        g.setColour (getKeyHighlightColour (isDown, isOver));
        g.fillRoundedRectangle (area, 2.5f * u);
    }

    outlineKey (g, area, u);
}
