/*
 * Draws the slider thumb and the two operator-tab markers, each onto a fresh transparent ARGB
 * image through a JUCE Graphics context. The two markers share one canvas size and one centre
 * point, so the carrier dot and the modulator ring land on the same spot of a tab. All colours
 * come from the artwork palette.
 */
#include "ControlImages.h"

#include "ArtworkGeometry.h"
#include "ArtworkPalette.h"

namespace artwork
{
namespace
{
constexpr int markerWidth = 46;
constexpr int markerHeight = 34;
// With a height of 34, y 17 is the vertical middle, and x 35.5 sits 10.5 pixels from the right
// edge of the 46-pixel canvas.
const juce::Point<float> markerCentre { 35.5f, 17.0f };
} // namespace

juce::Image drawSliderThumb()
{
    juce::Image image (juce::Image::ARGB, 256, 256, true);
    juce::Graphics g (image);

    // The cap is 212 x 116 with 22 pixels free on each side and spans y 70 to 186, so it is
    // centred on (128, 128).
    const juce::Rectangle<float> cap (22.0f, 70.0f, 212.0f, 116.0f);
    const auto corner = 30.0f;

    // Shadow: a few widening, fading copies of the cap below it.
    for (int i = 4; i >= 1; --i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.09f));
        // The widest copy is grown by 12 with corner 42, and every copy is moved 6 down. Where all
        // four overlap at alpha 0.09 the cover reaches about 1 - 0.91^4 ≈ 0.31, so the shadow is
        // darkest straight under the cap.
        g.fillRoundedRectangle (cap.expanded ((float) i * 3.0f).translated (0.0f, 6.0f), corner + (float) i * 3.0f);
    }

    g.setGradientFill (juce::ColourGradient::vertical (palette::thumbTop, cap.getY(),
                                                       palette::thumbBottom, cap.getBottom()));
    g.fillRoundedRectangle (cap, corner);

    // Two shallow grip grooves above and below the value line.
    for (const auto y : { cap.getCentreY() - 30.0f, cap.getCentreY() + 30.0f })
    {
        // The grooves are inset 40 on each side, giving 132 x 6, and are centred at y 98 and 158.
        const juce::Rectangle<float> groove (cap.getX() + 40.0f, y - 3.0f, cap.getWidth() - 80.0f, 6.0f);
        g.setColour (juce::Colours::black.withAlpha (0.16f));
        g.fillRoundedRectangle (groove, 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        // A 2-pixel light strip across the lower half of each groove makes it read as cut into the
        // cap.
        g.fillRoundedRectangle (groove.translated (0.0f, 3.0f).withHeight (2.0f), 1.0f);
    }

    g.setColour (palette::accent);
    // The accent bar is 176 x 14 and centred on the cap's middle line.
    g.fillRoundedRectangle ({ cap.getX() + 18.0f, cap.getCentreY() - 7.0f, cap.getWidth() - 36.0f, 14.0f }, 7.0f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.7f), cap.getY(),
                                                       juce::Colours::transparentWhite, cap.getY() + 30.0f));
    g.drawRoundedRectangle (cap.reduced (2.5f), corner - 2.5f, 2.0f);

    g.setColour (palette::thumbRim);
    // The dark rim is drawn last so it lies over the edges of every earlier layer.
    g.drawRoundedRectangle (cap.reduced (0.75f), corner, 2.5f);
    return image;
}

juce::Image drawCarrierMarker()
{
    juce::Image image (juce::Image::ARGB, markerWidth, markerHeight, true);
    juce::Graphics g (image);
    // A faint halo of radius 7.5 sits under a solid dot of radius 5.
    g.setColour (palette::accent.withAlpha (0.28f));
    g.fillEllipse (circle (markerCentre, 7.5f));
    g.setColour (palette::accent);
    g.fillEllipse (circle (markerCentre, 5.0f));
    return image;
}

juce::Image drawModulatorMarker()
{
    juce::Image image (juce::Image::ARGB, markerWidth, markerHeight, true);
    juce::Graphics g (image);
    g.setColour (palette::text);
    // The 2-pixel stroke is centred on radius 4.25, so the ring reaches out to 5.25, about the
    // size of the carrier dot.
    g.drawEllipse (circle (markerCentre, 4.25f), 2.0f);
    return image;
}
} // namespace artwork
