/*
 * Checks LibraryLookAndFeel. Every font request maps to the one typeface passed in, and heights
 * scale by the factor given to the constructor. The slider thumb radius follows the slider height,
 * and text-editor fills and outlines sit one pixel inside their bounds. A horizontal slider thumb
 * is drawn from an image, while a vertical one is drawn as a sphere. The fixture look uses Lato
 * and factor 0.8, and the pixel tests render into an ARGB image and check single pixels.
 */
#include "tests/libraries/ui/UiTestSupport.h"
#include "libraries/ui/LibraryLookAndFeel.h"

#include <gtest/gtest.h>

using quor::LibraryLookAndFeel;

namespace
{
class LibraryLookAndFeelTest : public ::testing::Test
{
protected:
    // With factor 0.8, a 30 pixel button gets a 24 pixel font and a 20 pixel label a 16 pixel one.
    LibraryLookAndFeel look { uitest::lato(), 0.8f };
};
} // namespace

TEST_F (LibraryLookAndFeelTest, EveryFontUsesTheTypefaceAtTheScaledHeight)
{
    // A bold serif request still resolves to Lato, so the requested name and style are ignored.
    EXPECT_EQ (look.getTypefaceForFont (juce::Font ("Serif", 30.0f, juce::Font::bold)), uitest::lato());
    EXPECT_EQ (look.getTypefaceForFont (juce::Font()), uitest::lato());

    juce::TextButton button ("OK");
    const auto buttonFont = look.getTextButtonFont (button, 30);
    EXPECT_FLOAT_EQ (buttonFont.getHeight(), 24.0f);
    EXPECT_EQ (buttonFont.getTypefaceName(), "Lato");
}

TEST_F (LibraryLookAndFeelTest, TheAudioSettingsMidiInputsLabelGetsHalfTheHeight)
{
    // Only the exact text, colon included, halves the font; almost lacks the colon and gets the
    // normal height.
    juce::Label plain ({}, "Output:"), midi ({}, "Active MIDI inputs:"), almost ({}, "Active MIDI inputs");
    for (auto* label : { &plain, &midi, &almost })
        label->setSize (100, 20);
    // 20 x 0.8 = 16 for an ordinary label.
    EXPECT_FLOAT_EQ (look.getLabelFont (plain).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (look.getLabelFont (midi).getHeight(), 8.0f);
    EXPECT_FLOAT_EQ (look.getLabelFont (almost).getHeight(), 16.0f);
    EXPECT_EQ (look.getLabelFont (midi).getTypefaceName(), "Lato");
}

TEST_F (LibraryLookAndFeelTest, SliderThumbRadiusFollowsTheSliderHeight)
{
    struct Case
    {
        int height, radius;
    };
    // Worked cases: 44 x 63 / 440 + 2 = 8.3 gives 8, 21 gives 5.0, 100 gives 16.3, and 0 gives the
    // minimum 2.
    for (const auto c : { Case { 44, 8 }, Case { 100, 16 }, Case { 0, 2 }, Case { 440, 65 }, Case { 21, 5 } })
    {
        juce::Slider slider;
        slider.setSize (200, c.height);
        EXPECT_EQ (look.getSliderThumbRadius (slider), c.radius) << c.height; // h x 63 / 440 + 2, rounded
    }
    // 22.05 equals 154 x 63 / 440, the product without the +2 or the rounding of the slider case.
    EXPECT_FLOAT_EQ (LibraryLookAndFeel::thumbRadiusFor (154.0f), 22.05f);
}

TEST_F (LibraryLookAndFeelTest, TextFieldsAreRoundedOneInsideTheirBounds)
{
    juce::TextEditor editor;
    editor.setSize (100, 40); // corner radius 5
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::red);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::blue);

    juce::Image image (juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g (image);
        look.fillTextEditorBackground (g, 100, 40, editor);
    }
    // Columns 0 and 99 stay transparent while columns 1 and 98 are filled, so the fill is inset
    // one pixel on each side.
    EXPECT_EQ (image.getPixelAt (0, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 20), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (98, 20), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (99, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 1), juce::Colours::red);
    EXPECT_LT (image.getPixelAt (1, 1).getAlpha(), 128); // the corner is cut away
    EXPECT_EQ (image.getPixelAt (6, 1), juce::Colours::red);

    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        // The outline must leave the interior transparent, so it draws no fill of its own.
        look.drawTextEditorOutline (g, 100, 40, editor);
    }
    EXPECT_EQ (image.getPixelAt (1, 20), juce::Colours::blue); // 2 pixels centred on x = 1
    EXPECT_EQ (image.getPixelAt (0, 20), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (3, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 20).getAlpha(), 0);
}

TEST_F (LibraryLookAndFeelTest, AHorizontalSliderShowsTheThumbImageAtItsPosition)
{
    juce::Image thumb (juce::Image::ARGB, 10, 20, true);
    thumb.clear (thumb.getBounds(), juce::Colour (0xff00ff00));
    // Scale 1.0 and a solid green 10 x 20 thumb image.
    LibraryLookAndFeel withImage (uitest::lato(), 1.0f, thumb);

    juce::Image image (juce::Image::ARGB, 200, 44, true);
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (200, 44);
    {
        juce::Graphics g (image);
        withImage.drawLinearSliderThumb (g, 0, 0, 200, 44, 60.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
    }
    // t = 44 x 0.14318 = 6.3: the 1 : 2 image fills (53.7, 9.4) .. (66.3, 34.6)
    EXPECT_EQ (image.getPixelAt (60, 22), juce::Colour (0xff00ff00));
    EXPECT_EQ (image.getPixelAt (55, 10), juce::Colour (0xff00ff00));
    // Pixels above the image and to its right stay transparent.
    EXPECT_EQ (image.getPixelAt (60, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (70, 22).getAlpha(), 0);

    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        look.drawLinearSliderThumb (g, 0, 0, 200, 44, 60.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
    }
    EXPECT_EQ (image.getPixelAt (60, 22).getAlpha(), 0); // no image: no thumb
}

TEST_F (LibraryLookAndFeelTest, AVerticalSliderShowsAGlassSphereAtItsPosition)
{
    juce::Image image (juce::Image::ARGB, 40, 200, true);
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setSize (40, 200);
    {
        juce::Graphics g (image);
        // Vertical slider with the thumb at position 120 and no image configured.
        look.drawLinearSliderThumb (g, 0, 0, 40, 200, 120.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
    }
    // t = 200 x 0.14318 = 28.6: the sphere spans 91.4 .. 148.6 around the centre x = 20
    EXPECT_EQ (image.getPixelAt (20, 120).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (20, 95).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (20, 85).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 155).getAlpha(), 0);
}
