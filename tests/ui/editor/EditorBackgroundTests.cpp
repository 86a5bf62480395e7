#include "tests/ui/editor/EditorTestSupport.h"
#include "ui/editor/EditorDesign.h"

#include <gtest/gtest.h>

using EditorTest::OpenEditor;

namespace
{
// A panel of random pixels at the real panel's size: any resampling of a
// resampled copy changes them.
juce::Image noisePanel()
{
    juce::Image panel (juce::Image::ARGB, 3077, 2000, false);
    juce::Random random (42);
    const juce::Image::BitmapData pixels (panel, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < panel.getHeight(); ++y)
        for (int x = 0; x < panel.getWidth(); ++x)
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xFF000000u));
    return panel;
}

// The window's top rows, above the tab row and the routing drawing, where only
// the background is painted: painted at a display scale into physical pixels.
constexpr int bandHeight = 80;

juce::Image paintTopBand (int width, float scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image band (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) bandHeight * scale), true);
    juce::Graphics g (band);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return band;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 0 : 1;
    return differing;
}

juce::Image paintStraight (const juce::Image& panel, int width, int height, float scale)
{
    return paintTopBand (width, scale, [&] (juce::Graphics& g) {
        g.fillAll (juce::Colours::black);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (panel, { 0.0f, 0.0f, (float) width, 1.013026f * (float) height }, juce::RectanglePlacement::stretchToFit);
    });
}

struct DisplayCase
{
    int width, height;
    float scale;
};

// Scale 1, 2 and back, a larger window, and one whose copy would pass 64 MB.
constexpr DisplayCase displayCases[] {
    { 1036, 665, 1.0f }, { 1036, 665, 2.0f }, { 1036, 665, 1.0f }, { 2072, 1330, 2.0f }, { 2072, 1330, 3.0f }, { 1036, 665, 2.0f },
};

juce::String describe (const DisplayCase& c)
{
    return juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.scale);
}
} // namespace

// At every display scale the editor's paint gives the pixels of the panel drawn
// straight: black, then the picture stretched to the width and 1.013026 times the
// height.
TEST (EditorBackground, EqualsThePanelDrawnStraightAtEachDisplayScale)
{
    OpenEditor open;
    auto& e = *open.editor;
    e.backgroundImage = noisePanel();
    for (const auto& c : displayCases)
    {
        SCOPED_TRACE (describe (c));
        e.setSize (c.width, c.height);
        const auto viaEditor = paintTopBand (c.width, c.scale, [&] (juce::Graphics& g) { e.paint (g); });
        EXPECT_EQ (differingPixels (viaEditor, paintStraight (e.backgroundImage, c.width, c.height, c.scale)), 0);
    }
}

// The copy has the physical size of the last paint, made again on each change of
// scale or size, and none is kept where it would pass 64 MB (2072 x 1330 at 3).
TEST (EditorBackground, TheCopyHasThePhysicalSizeUpTo64MB)
{
    OpenEditor open;
    auto& e = *open.editor;
    for (const auto& c : displayCases)
    {
        SCOPED_TRACE (describe (c));
        e.setSize (c.width, c.height);
        paintTopBand (c.width, c.scale, [&] (juce::Graphics& g) { e.paint (g); });
        const auto physicalWidth = juce::roundToInt ((float) c.width * c.scale), physicalHeight = juce::roundToInt ((float) c.height * c.scale);
        const bool fits = (std::size_t) physicalWidth * (std::size_t) physicalHeight * 4u <= (std::size_t) 64 << 20;
        EXPECT_EQ (e.panelBackground.copyBounds(), fits ? juce::Rectangle<int> (physicalWidth, physicalHeight) : juce::Rectangle<int>());
        EXPECT_EQ (fits, c.scale < 3.0f);
    }
}

// The whole window with the real panel at display scales 1 and 2, written for a
// look; its top-left corner, where no control lies, is the panel drawn straight.
TEST (EditorPictures, AtDisplayScalesOneAndTwo)
{
    OpenEditor open;
    for (const int scale : { 1, 2 })
    {
        const auto image = open.picture ((float) scale);
        ASSERT_EQ (image.getWidth(), 1036 * scale);
        const auto straight = paintStraight (open.editor->backgroundImage, 1036, 665, (float) scale);
        for (int y = 0; y < 12 * scale; ++y)
            for (int x = 0; x < 40 * scale; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), straight.getPixelAt (x, y)) << x << "," << y << " at " << scale;
        EXPECT_TRUE (UiTest::writePng (image, UiTest::pictureFolder().getChildFile ("editor-1036-at-" + juce::String (scale) + "x.png")));
    }
}
