#include "Logos.h"

#include "ArtworkPalette.h"

namespace artwork
{
namespace
{
void drawTile (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto corner = area.getWidth() * 0.22f;
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff3c4752), area.getY(),
                                                       juce::Colour (0xff1f262d), area.getBottom()));
    g.fillRoundedRectangle (area, corner);

    const auto line = juce::jmax (1.0f, area.getWidth() * 0.012f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.18f), area.getY(),
                                                       juce::Colours::transparentWhite, area.getCentreY()));
    g.drawRoundedRectangle (area.reduced (line * 1.5f), corner - line * 1.5f, line);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawRoundedRectangle (area.reduced (line * 0.5f), corner, line);
}

// The Q: a ring and a tail through its lower right, the tail cut free of the ring
// by a thin gap in the tile's colour.
void drawMark (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour gapColour)
{
    const auto thickness = radius * 0.31f;
    const auto tailAngle = juce::MathConstants<float>::pi * 0.75f;
    const juce::PathStrokeType ringStroke (thickness);
    const juce::PathStrokeType tailStroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path ring;
    ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
    ring.closeSubPath();

    juce::Path tail;
    tail.startNewSubPath (centre.getPointOnCircumference (radius * 0.38f, tailAngle));
    tail.lineTo (centre.getPointOnCircumference (radius * 1.62f, tailAngle));

    juce::ColourGradient accent (palette::accent.brighter (0.25f), centre.translated (-radius, -radius),
                                 palette::accent.darker (0.2f), centre.translated (radius, radius), false);
    g.setGradientFill (accent);
    g.strokePath (ring, ringStroke);

    g.setColour (gapColour);
    g.strokePath (tail, juce::PathStrokeType (thickness * 1.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setGradientFill (accent);
    g.strokePath (tail, tailStroke);
}
} // namespace

juce::Image drawQuorlaneLogo()
{
    juce::Image image (juce::Image::ARGB, 128, 128, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> tile (4.0f, 4.0f, 120.0f, 120.0f);
    drawTile (g, tile);
    drawMark (g, tile.getCentre().translated (-4.0f, -4.0f), 31.0f, juce::Colour (0xff2c353e));
    return image;
}

juce::Image drawQuorLogo (const ArtworkFont& font)
{
    juce::Image image (juce::Image::ARGB, 512, 512, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> tile (12.0f, 12.0f, 488.0f, 488.0f);
    drawTile (g, tile);
    drawMark (g, { 242.0f, 206.0f }, 104.0f, juce::Colour (0xff313a44));

    g.setColour (palette::text);
    g.setFont (font.withHeight (50.0f, 0.28f));
    g.drawText ("QUORLANE", juce::Rectangle<float> (12.0f, 392.0f, 500.0f, 60.0f), juce::Justification::centred, false);
    return image;
}
} // namespace artwork
