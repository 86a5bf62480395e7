/*
 * Checks the icon glyphs rendered through fontaudio's icon font at 16 and 64 pixels. Each glyph
 * must leave enough ink inside its square, every pair must look different, code points without a
 * shape must give empty outlines, and SharedIconHelper holders must share one typeface only while
 * any of them lives. drawGlyph paints white on black so brightness alone finds the ink. The first
 * test also writes each glyph, and a sheet of all glyphs, as PNG pictures.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/looks/IconGlyphs.h"
#include "ui/looks/IconHelper.h"

#include <gtest/gtest.h>

namespace
{
juce::Image drawGlyph (const fontaudio::IconHelper& icons, juce::juce_wchar glyph, int size)
{
    return UiTest::paintInto (size, size, [&] (juce::Graphics& g) {
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (icons.getFont ((float) size));
        g.drawText (fontaudio::glyphText (glyph), 0, 0, size, size, juce::Justification::centred, false);
    });
}

// Share of the pixels whose brightness differs by more than a quarter.
float differenceBetween (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += std::abs (a.getPixelAt (x, y).getBrightness() - b.getPixelAt (x, y).getBrightness()) > 0.25f ? 1 : 0;
    // Both images must be the same size. At 16 pixels, a share above 0.05 needs at least 13 of the
    // 256 pixels to differ.
    return (float) differing / (float) (a.getWidth() * a.getHeight());
}
} // namespace

TEST (IconFont, EveryGlyphDrawsInkInsideItsBoxAndPicturesAreWritten)
{
    fontaudio::IconHelper icons;
    for (const auto size : { 16, 64 })
    {
        // One strip per size, with each glyph placed at column * size.
        juce::Image sheet (juce::Image::ARGB, size * (int) std::size (fontaudio::glyphs::all), size, true);
        int column = 0;
        for (const auto glyph : fontaudio::glyphs::all)
        {
            const auto image = drawGlyph (icons, glyph, size);
            const auto ink = UiTest::boundsWhere (image, [] (juce::Colour c) { return c.getBrightness() > 0.3f; });
            // At 16 pixels the ink must be wider than 8 and taller than 5 pixels; at 64 pixels,
            // wider than 32 and taller than 21.
            EXPECT_GT (ink.getWidth(), size / 2) << std::hex << (int) glyph << " at " << std::dec << size;
            EXPECT_GT (ink.getHeight(), size / 3) << std::hex << (int) glyph << " at " << std::dec << size;
            EXPECT_TRUE (juce::Rectangle<int> (size, size).contains (ink));
            juce::Graphics (sheet).drawImageAt (image, size * column++, 0);
            // Each file is named by the glyph's code point in upper-case hex and by the size. An
            // empty result means the write succeeded.
            EXPECT_EQ (UiTest::writePicture (image, UiTest::pictureFolder().getChildFile (juce::String::formatted (
                                                        "icon-%X-%d.png", (unsigned) glyph, size)), size, size), "");
        }
        EXPECT_EQ (UiTest::writePicture (sheet, UiTest::pictureFolder().getChildFile ("icons-" + juce::String (size) + ".png"),
                                         size * (int) std::size (fontaudio::glyphs::all), size), "");
    }
}

TEST (IconFont, GlyphsAreDistinctFromEachOther)
{
    fontaudio::IconHelper icons;
    constexpr auto count = std::size (fontaudio::glyphs::all);
    for (const auto size : { 16, 64 })
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j)
            {
                const auto a = fontaudio::glyphs::all[i], b = fontaudio::glyphs::all[j];
                EXPECT_GT (differenceBetween (drawGlyph (icons, a, size), drawGlyph (icons, b, size)), 0.05f)
                    << std::hex << (int) a << " and " << (int) b << " at " << std::dec << size;
            }
}

TEST (IconFont, CodePointsWithoutAShapeStayEmpty)
{
    EXPECT_TRUE (fontaudio::glyphOutline (0xF101).isEmpty());
    EXPECT_TRUE (fontaudio::glyphOutline ('A').isEmpty());
}

TEST (IconFont, OneTypefaceSharedByAllHoldersWhileAnyLives)
{
    juce::Typeface::Ptr first;
    {
        fontaudio::SharedIconHelper a, b;
        first = a->getTypeface();
        EXPECT_EQ (b->getTypeface(), first);
        EXPECT_EQ (a->getFont (20.0f).getTypefacePtr(), first);
        EXPECT_FLOAT_EQ (a->getFont (20.0f).getHeight(), 20.0f);
    }
    fontaudio::SharedIconHelper later;
    // first still holds a reference to the old typeface, so the new one cannot take its address,
    // and the inequality shows that a fresh object was made.
    EXPECT_NE (later->getTypeface(), first) << "made anew after the last holder went";
}
