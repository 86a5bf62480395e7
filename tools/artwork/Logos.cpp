/*
 * Draws two logo images, each a rounded gradient tile with a Q mark on it; the larger one also
 * sets a name line beneath the mark. drawTile paints the tile body and two rim strokes, all scaled
 * from the tile width. drawMark builds the Q on a private ARGB layer. It strokes the ring, then
 * cuts a gap along the tail's line by scaling each pixel's alpha with a single-channel mask. It
 * strokes the tail into that gap and draws the finished layer onto the target in one step.
 */
#include "Logos.h"

#include "ArtworkPalette.h"

namespace artwork
{
namespace
{
void drawTile (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The corner is 22% of the width: 26.4 for the 120-wide tile and about 107.4 for the 488-wide
    // one.
    const auto corner = area.getWidth() * 0.22f;
    g.setGradientFill (juce::ColourGradient::vertical (palette::logoTileTop, area.getY(),
                                                       palette::logoTileBottom, area.getBottom()));
    g.fillRoundedRectangle (area, corner);

    // The rim line is 1.2% of the width, never under 1: 1.44 for 120 and about 5.86 for 488.
    const auto line = juce::jmax (1.0f, area.getWidth() * 0.012f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.18f), area.getY(),
                                                       juce::Colours::transparentWhite, area.getCentreY()));
    // The light inner rim is inset 1.5 lines and fades out by the vertical middle. The dark outer
    // rim is inset half a line, so its stroke stays inside area.
    g.drawRoundedRectangle (area.reduced (line * 1.5f), corner - line * 1.5f, line);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawRoundedRectangle (area.reduced (line * 0.5f), corner, line);
}

// The Q: a ring and a tail through its lower right, with a transparent gap cut
// into the ring on both sides of the tail. Drawn on its own layer so the gap
// shows whatever lies below.
void drawMark (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Point<float> centre, float radius)
{
    const auto thickness = radius * 0.31f;
    // At 0.75π, 135° clockwise from twelve, the tail points to the lower right.
    const auto tailAngle = juce::MathConstants<float>::pi * 0.75f;
    // The layer starts at bounds' top-left corner, so the centre is moved into layer coordinates.
    const auto local = centre - bounds.getPosition().toFloat();

    juce::Path tail;
    // The tail runs from 0.38r to 1.62r, which places it symmetrically across the ring at r,
    // reaching 0.62r either side.
    tail.startNewSubPath (local.getPointOnCircumference (radius * 0.38f, tailAngle));
    tail.lineTo (local.getPointOnCircumference (radius * 1.62f, tailAngle));

    // One diagonal gradient, brighter at the top-left and darker at the bottom-right of the ring's
    // square, serves both ring and tail so their colours meet seamlessly.
    const juce::ColourGradient accent (palette::accent.brighter (0.25f), local.translated (-radius, -radius),
                                       palette::accent.darker (0.2f), local.translated (radius, radius), false);

    juce::Image layer (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    {
        juce::Graphics lg (layer);
        juce::Path ring;
        ring.addEllipse (local.x - radius, local.y - radius, radius * 2.0f, radius * 2.0f);
        lg.setGradientFill (accent);
        lg.strokePath (ring, juce::PathStrokeType (thickness));
    }

    juce::Image gap (juce::Image::SingleChannel, bounds.getWidth(), bounds.getHeight(), true);
    {
        juce::Graphics mg (gap);
        mg.setColour (juce::Colours::white);
        // The mask stroke is 1.9 times the tail's width, so once the tail is drawn, (1.9 - 1) / 2
        // = 0.45 of the thickness stays open on each side of it.
        mg.strokePath (tail, juce::PathStrokeType (thickness * 1.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    {
        // The block scope ends the pixel access before a new Graphics draws into the layer again.
        const juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData cut (gap, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < layer.getHeight(); ++y)
            for (int x = 0; x < layer.getWidth(); ++x)
            {
                // keep is 0 where the mask is fully opaque and falls in between at its antialiased
                // edges, so the gap gets soft borders.
                const auto keep = 1.0f - cut.getPixelColour (x, y).getFloatAlpha();
                const auto c = pixels.getPixelColour (x, y);
                pixels.setPixelColour (x, y, c.withAlpha (c.getFloatAlpha() * keep));
            }
    }

    {
        juce::Graphics lg (layer);
        lg.setGradientFill (accent);
        // The tail is stroked after the cut, so it runs unbroken through the gap.
        lg.strokePath (tail, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setOpacity (1.0f);
    g.drawImageAt (layer, bounds.getX(), bounds.getY());
}
} // namespace

juce::Image drawQuorlaneLogo()
{
    juce::Image image (juce::Image::ARGB, 128, 128, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> tile (4.0f, 4.0f, 120.0f, 120.0f);
    drawTile (g, tile);
    // The mark is centred at (60, 60), 4 up and left of the tile's centre, with radius 31. The
    // tail's tip, 1.62 × 31 ≈ 50.2 out at 135°, lands near (95.5, 95.5), well inside the tile.
    drawMark (g, image.getBounds(), tile.getCentre().translated (-4.0f, -4.0f), 31.0f);
    return image;
}

juce::Image drawQuorLogo (const ArtworkFont& font)
{
    juce::Image image (juce::Image::ARGB, 512, 512, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> tile (12.0f, 12.0f, 488.0f, 488.0f);
    drawTile (g, tile);
    // With radius 104 the ring's thickness is about 32.2, and the tail ends near y 206 + 168 ×
    // 0.707 ≈ 325, leaving room for the name from y 392.
    drawMark (g, image.getBounds(), { 242.0f, 206.0f }, 104.0f);

    g.setColour (palette::text);
    // Height 50 with letter spacing 0.28 of the height.
    g.setFont (font.withHeight (50.0f, 0.28f));
    g.drawText ("QUORLANE", juce::Rectangle<float> (12.0f, 392.0f, 500.0f, 60.0f), juce::Justification::centred, false);
    return image;
}
} // namespace artwork
