/*
 * Exercises CustomLAF and three related looks by calling their drawing and font methods directly
 * and inspecting the resulting images, fonts, bounds and colours. Knob tests swap in synthetic
 * film strips whose frames carry their index in red and their strip in green, so one sampled pixel
 * shows which frame of which strip was drawn. Further groups cover slider thumb sizes and tracks,
 * typeface substitution, component properties that steer fonts, corners and backgrounds, combo box
 * arrows and labels, colour tables, shared embedded images, and an icon-font combo look for
 * waveform choices. Several tests install the look as the process default through
 * UiTest::DefaultLook so that text drawn without an explicit typeface goes through it.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/MessageBox.h"
#include "ui/controls/TransparentLabel.h"
#include "ui/looks/AdsrLookAndFeel.h"
#include "ui/looks/FontAudioComboBoxLAF.h"
#include "ui/looks/IconGlyphs.h"
#include "ui/looks/UpdateCheckerLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// A film strip of 63 flat frames; frame i is a colour that names it.
juce::Image numberedStrip (int side, juce::uint8 green)
{
    // 63 frames of side × side stacked vertically; red is i × 4, at most 248, so it fits a byte
    // and divides back exactly.
    juce::Image strip (juce::Image::ARGB, side, side * 63, true);
    juce::Graphics g (strip);
    for (int i = 0; i < 63; ++i)
    {
        g.setColour (juce::Colour ((juce::uint8) (i * 4), green, (juce::uint8) 0));
        g.fillRect (0, i * side, side, side);
    }
    return strip;
}

int frameShown (const juce::Image& image, int x, int y)
{
    // Inverse of the strip encoding: red 124 gives frame 31.
    return image.getPixelAt (x, y).getRed() / 4;
}

juce::Image drawKnob (CustomLAF& look, juce::Slider& slider, float position, juce::Rectangle<int> area, int w, int h)
{
    return UiTest::paintInto (w, h, [&] (juce::Graphics& g) {
        // Start and end angles are 0 and 6 radians; the tests read only which frame is drawn and
        // where.
        look.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), position, 0.0f, 6.0f, slider);
    });
}
} // namespace

class CustomLAFKnob : public ::testing::Test
{
protected:
    // Each strip gets its own green, 10, 20 or 30, so a pixel's green names the strip: default,
    // carrier or mod.
    void SetUp() override
    {
        look.knobImage = numberedStrip (16, 10);
        look.carrierKnobImage = numberedStrip (16, 20);
        look.modKnobImage = numberedStrip (16, 30);
    }
    CustomLAF look;
    juce::Slider slider;
};

TEST_F (CustomLAFKnob, FrameFollowsThePositionRounded)
{
    // The expected frames fit round (position × 62): 0.008 gives 0.496 and stays 0, 0.992 gives
    // 61.504 and becomes 62. Each case checks both the drawn image and knobFrameIndex.
    const struct { float position; int frame; } cases[] {
        { 0.0f, 0 }, { 0.008f, 0 }, { 0.5f, 31 }, { 0.992f, 62 }, { 1.0f, 62 },
    };
    for (const auto& c : cases)
    {
        const auto image = drawKnob (look, slider, c.position, { 0, 0, 32, 32 }, 32, 32);
        EXPECT_EQ (frameShown (image, 16, 16), c.frame) << c.position;
        EXPECT_EQ (CustomLAF::knobFrameIndex (63, c.position), c.frame) << c.position;
    }
}

TEST_F (CustomLAFKnob, DrawsIntoTheCentredSquareOfItsArea)
{
    // A 50 × 80 area yields a 50 px square centred vertically: 20 + (80 − 50) / 2 = 35.
    const auto image = drawKnob (look, slider, 0.5f, { 10, 20, 50, 80 }, 100, 120);
    EXPECT_EQ (UiTest::inkBounds (image), juce::Rectangle<int> (10, 35, 50, 50));
    EXPECT_EQ (CustomLAF::knobSquare (10, 20, 50, 80), juce::Rectangle<int> (10, 35, 50, 50));
}

TEST_F (CustomLAFKnob, KnobTypeChoosesTheStripCaseSensitively)
{
    // Only the exact strings carrier and mod pick the other strips; a missing property, another
    // case or a longer name falls back to the default strip.
    const struct { const char* type; juce::uint8 green; } cases[] {
        { nullptr, 10 }, { "carrier", 20 }, { "Carrier", 10 }, { "mod", 30 }, { "modulator", 10 },
    };
    for (const auto& c : cases)
    {
        // Cleared each pass so the previous case's value cannot leak into the no-property case.
        slider.getProperties().remove ("knobType");
        if (c.type != nullptr)
            slider.getProperties().set ("knobType", c.type);
        const auto image = drawKnob (look, slider, 0.0f, { 0, 0, 32, 32 }, 32, 32);
        EXPECT_EQ (image.getPixelAt (16, 16).getGreen(), c.green) << (c.type ? c.type : "(none)");
    }
}

TEST_F (CustomLAFKnob, InvalidStripDrawsNothing)
{
    // An empty Image stands as the invalid strip.
    look.knobImage = {};
    EXPECT_TRUE (UiTest::inkBounds (drawKnob (look, slider, 0.5f, { 0, 0, 32, 32 }, 32, 32)).isEmpty());
}

// Frames are as high as the strip is wide: a strip wider than it is tall holds
// none and is drawn as an invalid one; a single square frame is drawn whole.
TEST_F (CustomLAFKnob, AStripOfLessThanOneFrameDrawsNothing)
{
    // Frame count is height over width, rounded down: 32 × 16 and 16 × 15 hold none, 16 × 31 holds
    // one. Position 1.0 asks for the last frame, which with one frame is that frame.
    const struct { int width, height; bool drawn; } cases[] {
        { 32, 16, false }, { 16, 15, false }, { 16, 1, false }, { 16, 16, true }, { 16, 31, true },
    };
    for (const auto& c : cases)
    {
        look.knobImage = juce::Image (juce::Image::ARGB, c.width, c.height, true);
        juce::Graphics (look.knobImage).fillAll (juce::Colours::lime);
        const auto image = drawKnob (look, slider, 1.0f, { 0, 0, 32, 32 }, 32, 32);
        EXPECT_EQ (UiTest::inkBounds (image).isEmpty(), ! c.drawn) << c.width << " x " << c.height;
        if (c.drawn)
        {
            EXPECT_EQ (image.getPixelAt (16, 16), juce::Colours::lime) << c.width << " x " << c.height;
        }
    }
}

TEST (CustomLAFSlider, ThumbRadiusFollowsTheStyle)
{
    CustomLAF look;
    juce::Slider slider;
    // Vertical and rotary radii are width × 0.3, horizontal and bar are height × 0.425, truncated:
    // 21 × 0.425 = 8.925 gives 8.
    const struct { juce::Slider::SliderStyle style; int width, height, radius; } cases[] {
        { juce::Slider::LinearVertical, 40, 200, 12 },   // (int) (40 x 0.6 x 0.5)
        { juce::Slider::LinearHorizontal, 200, 20, 8 },  // (int) (20 x 0.85 x 0.5)
        { juce::Slider::LinearBar, 200, 21, 8 },         // 8.925 truncated
        { juce::Slider::Rotary, 45, 90, 13 },            // 13.5 truncated
    };
    for (const auto& c : cases)
    {
        // One slider is reused, so each case sets both its style and its size.
        slider.setSliderStyle (c.style);
        slider.setSize (c.width, c.height);
        EXPECT_EQ (look.getSliderThumbRadius (slider), c.radius);
    }
}

TEST (CustomLAFSlider, ValueTrackIsAccentColouredAndOfTheThumbRadiusTimes032)
{
    // A vertical slider 40 wide: radius 12, track 3.84 thick from the bottom to the value.
    CustomLAF look;
    // With the thumb image cleared and the thumb colour transparent, only the track leaves ink.
    look.verticalThumbImage = {};
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setSize (40, 200);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
    // sliderPos 60 is a y pixel position, so the track runs from 60 down to the bottom at 200; row
    // 150 lies on it, row 20 above it.
    const auto image = UiTest::paintInto (40, 200, [&] (juce::Graphics& g) {
        look.drawLinearSlider (g, 0, 0, 40, 200, 60.0f, 0.0f, 200.0f, juce::Slider::LinearVertical, slider);
    });

    // Summing alpha across a row measures thickness including anti-aliased edges: 12 × 0.32 = 3.84
    // px.
    float coverage = 0.0f;
    for (int x = 0; x < 40; ++x)
        coverage += image.getPixelAt (x, 150).getFloatAlpha();
    EXPECT_NEAR (coverage, 3.84f, 0.05f);
    EXPECT_EQ (image.getPixelAt (20, 150).withAlpha ((juce::uint8) 255), look.accentColour);
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0) << "no track above the value";
}

TEST (CustomLAFSlider, ThumbImageFillsTheSquareOfTwiceTheRadius)
{
    CustomLAF look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (200, 20);
    // An 8 × 8 image scaled to 16 × 16: radius 8 from the height of 20, centred at x 100 and y 10,
    // giving (92, 2, 16, 16).
    look.horizontalThumbImage = juce::Image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics (look.horizontalThumbImage).fillAll (juce::Colours::lime);
    const auto image = UiTest::paintInto (200, 20, [&] (juce::Graphics& g) {
        look.drawLinearSlider (g, 0, 0, 200, 20, 100.0f, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);
    });
    EXPECT_EQ (UiTest::boundsWhere (image, [] (juce::Colour c) { return c.getGreen() > 250 && c.getRed() < 10; }),
               juce::Rectangle<int> (92, 2, 16, 16));
}

TEST (CustomLAFSlider, TextBoxIsATransparentLabelInTheSliderTextColour)
{
    CustomLAF look;
    juce::Slider slider;
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::yellow);
    // The caller owns the returned label, which unique_ptr deletes.
    std::unique_ptr<juce::Label> label (look.createSliderTextBox (slider));
    ASSERT_NE (dynamic_cast<TransparentLabel*> (label.get()), nullptr);
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::yellow);
    EXPECT_EQ (label->findColour (juce::Label::backgroundColourId).getAlpha(), 0);
    // Highlight and caret take the accent colour, the highlight at alpha 0x66.
    EXPECT_EQ (label->findColour (juce::TextEditor::highlightColourId).getARGB(), 0x66CF5C36u);
    EXPECT_EQ (label->findColour (juce::CaretComponent::caretColourId).getARGB(), 0xFFCF5C36u);
}

TEST (CustomLAFFonts, EveryFontIsLatoAndBoldIsLatoBold)
{
    CustomLAF look;
    const auto regular = look.getTypefaceForFont (juce::Font (20.0f));
    const auto bold = look.getTypefaceForFont (juce::Font (20.0f, juce::Font::bold));
    // A named family still maps to Lato: the pointer equals the regular one, so the same typeface
    // object is returned.
    const auto named = look.getTypefaceForFont (juce::Font ("Courier", 20.0f, juce::Font::plain));
    EXPECT_EQ (regular->getName(), "Lato");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (bold->getName(), "Lato");
    EXPECT_EQ (bold->getStyle(), "Bold");
    EXPECT_EQ (named, regular);
}

TEST (CustomLAFFonts, TextDrawnWhileTheLookIsTheDefaultIsLato)
{
    UiTest::DefaultLook<> defaultLook;
    // Draws one string twice, with a font naming no typeface and with the Lato typeface from the
    // look; identical pixels show the default look routed the plain font to Lato.
    const auto draw = [] (const juce::Font& font) {
        return UiTest::paintInto (200, 40, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawText ("Kelvra 1.0", 0, 0, 200, 40, juce::Justification::centred);
        });
    };
    const auto plain = draw (juce::Font (24.0f));
    const auto lato = draw (juce::Font (defaultLook.look.getTypefaceForFont (juce::Font())).withHeight (24.0f));
    // Requires more than 50 strongly covered pixels, so two blank images cannot pass the
    // comparison.
    EXPECT_GT (UiTest::countWhere (plain, [] (juce::Colour c) { return c.getAlpha() > 128; }), 50);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (plain.getPixelAt (x, y), lato.getPixelAt (x, y)) << x << "," << y;
}

TEST (CustomLAFFonts, ButtonFontFollowsItsProperties)
{
    CustomLAF look;
    juce::TextButton button;
    // Height is 0.66 of the given button height: 30 gives 19.8, fontScale 1.5 then gives 29.7, and
    // look scale 0.5 gives 14.85.
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 30).getHeight(), 19.8f);

    button.getProperties().set ("fontScale", 1.5f);
    EXPECT_NEAR (look.getTextButtonFont (button, 30).getHeight(), 29.7f, 1e-4f);

    look.scale = 0.5f;
    EXPECT_NEAR (look.getTextButtonFont (button, 30).getHeight(), 14.85f, 1e-4f);

    button.getProperties().set ("fontAudio", false);
    EXPECT_EQ (look.getTextButtonFont (button, 30).getTypefacePtr(), look.icons->getTypeface()) << "presence counts, not value";
}

TEST (CustomLAFFonts, ButtonsAndLabelsInsideAMessageBoxGetFixedSizes)
{
    CustomLAF look;
    // Scale 2, fontScale 3 and fontAudio are all set so the assertions show each is ignored inside
    // a MessageBox: 13 for buttons, 13.5 for labels, and not the icon typeface.
    look.scale = 2.0f;
    quor::MessageBox box;
    auto* button = new juce::TextButton ("Download");
    button->getProperties().set ("fontAudio", true);
    button->getProperties().set ("fontScale", 3.0f);
    auto* label = new juce::Label ({}, "A new version");
    box.addButton (button);
    box.addComponent (label, { 0.0f, 0.0f, 1.0f, 1.0f });

    const auto buttonFont = look.getTextButtonFont (*button, 20);
    EXPECT_FLOAT_EQ (buttonFont.getHeight(), 13.0f);
    EXPECT_NE (buttonFont.getTypefacePtr(), look.icons->getTypeface());
    EXPECT_FLOAT_EQ (look.getLabelFont (*label).getHeight(), 13.5f);
}

TEST (CustomLAFFonts, LabelFontsScale)
{
    CustomLAF look;
    look.scale = 0.5f;
    TransparentLabel textBox;
    juce::Label plain;
    plain.setFont (juce::Font (30.0f));
    // A TransparentLabel gets 20.25 times the look scale; a plain label keeps its own 30, scaled
    // to 15.
    EXPECT_FLOAT_EQ (look.getLabelFont (textBox).getHeight(), 20.25f * 0.5f);
    EXPECT_FLOAT_EQ (look.getLabelFont (plain).getHeight(), 15.0f);
}

class CustomLAFButtons : public ::testing::Test
{
protected:
    // Paints only the background of the fixture's button at its current size, with the given base
    // colour and hover and down states.
    juce::Image background (juce::Colour colour, bool highlighted, bool down)
    {
        return UiTest::paintInto (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) {
            look.drawButtonBackground (g, button, colour, highlighted, down);
        });
    }
    CustomLAF look;
    juce::TextButton button;
};

TEST_F (CustomLAFButtons, PresetButtonCornerRadius)
{
    button.setSize (80, 40);
    button.getProperties().set ("presetButton", true);
    EXPECT_FLOAT_EQ (look.presetButtonCornerRadius (button), 12.0f) << "0.3 of the height";

    button.getProperties().set ("cornerRadiusRatio", 0.5f);
    // On 80 × 40: 0.3 × 40 = 12, ratio 0.5 gives 20, and an absolute cornerRadius of 5 is
    // multiplied by scale 0.5 to 2.5.
    EXPECT_FLOAT_EQ (look.presetButtonCornerRadius (button), 20.0f);

    look.scale = 0.5f;
    button.getProperties().set ("cornerRadius", 5.0f);
    EXPECT_FLOAT_EQ (look.presetButtonCornerRadius (button), 2.5f) << "cornerRadius wins over the ratio";
}

TEST_F (CustomLAFButtons, TransparentPresetButtonShowsOnlyItsTints)
{
    button.setSize (80, 40);
    button.getProperties().set ("presetButton", true);
    const auto clear = juce::Colours::transparentBlack;
    // A transparent base colour draws nothing when idle; hover and press add tints of alpha 0x14
    // and 0x26, and an opaque base is filled as given.
    EXPECT_TRUE (UiTest::inkBounds (background (clear, false, false)).isEmpty());
    EXPECT_EQ (background (clear, true, false).getPixelAt (40, 20).getAlpha(), 0x14);
    EXPECT_EQ (background (clear, true, true).getPixelAt (40, 20).getAlpha(), 0x26) << "down wins over hover";
    EXPECT_EQ (background (juce::Colours::red, false, false).getPixelAt (40, 20), juce::Colours::red);
}

TEST_F (CustomLAFButtons, PresetButtonConnectedOnTheLeftHasSquareLeftCorners)
{
    button.setSize (80, 40);
    button.getProperties().set ("presetButton", true);
    button.setConnectedEdges (juce::Button::ConnectedOnLeft);
    const auto image = background (juce::Colours::red, false, false);
    // Both left corners are fully opaque while the top-right one is transparent, so only the
    // unconnected side is rounded.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (0, 39).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (79, 0).getAlpha(), 0);
}

TEST_F (CustomLAFButtons, OperatorTabsDrawOnlyTheirHoverAndPressTints)
{
    button.setSize (60, 30);
    // Texts 1, 3 and 6 are drawn as tabs: 1 rounds its left corners, 6 its right, 3 neither; the
    // red base never shows, only white tints of alpha 0x14 on hover and 0x26 on press.
    const struct { const char* text; bool leftRound, rightRound; } tabs[] {
        { "1", true, false }, { "3", false, false }, { "6", false, true },
    };
    for (const auto& tab : tabs)
    {
        button.setButtonText (tab.text);
        EXPECT_TRUE (UiTest::inkBounds (background (juce::Colours::red, false, false)).isEmpty()) << tab.text;
        const auto hovered = background (juce::Colours::red, true, false);
        EXPECT_EQ (hovered.getPixelAt (30, 15).getARGB(), 0x14FFFFFFu) << tab.text;
        EXPECT_EQ (hovered.getPixelAt (0, 0).getAlpha() == 0, tab.leftRound) << tab.text;
        EXPECT_EQ (hovered.getPixelAt (59, 29).getAlpha() == 0, tab.rightRound) << tab.text;
        EXPECT_EQ (background (juce::Colours::red, false, true).getPixelAt (30, 15).getARGB(), 0x26FFFFFFu) << tab.text;
    }
}

TEST_F (CustomLAFButtons, OtherButtonsUseTheBaseBackground)
{
    button.setSize (60, 30);
    // Text 7 gets no tab treatment, so the red base fill shows and the corner is softened.
    button.setButtonText ("7");
    const auto image = background (juce::Colours::red, false, false);
    EXPECT_EQ (image.getPixelAt (30, 15), juce::Colours::red);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128) << "rounded by the base look";
}

TEST_F (CustomLAFButtons, TabDigitSitsLeftOfCentreAndEmptyTextDrawsNothing)
{
    UiTest::DefaultLook<> defaultLook;
    button.setSize (100, 40);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    const auto text = [&] {
        return UiTest::paintInto (100, 40, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
    };
    button.setButtonText ("4");
    const auto ink = UiTest::inkBounds (text());
    ASSERT_FALSE (ink.isEmpty());
    // 82 is 100 − round (0.18 × 100), the tab-digit text width checked in detail further down.
    EXPECT_NEAR (ink.getCentreX(), 41, 2) << "centred in the left 82 of 100";

    // Empty text with fontAudio set draws nothing, covering the icon-font path too.
    button.getProperties().set ("fontAudio", true);
    button.setButtonText ({});
    EXPECT_TRUE (UiTest::inkBounds (text()).isEmpty());
}

TEST (CustomLAFComboBox, ArrowAndLabelGeometry)
{
    CustomLAF look;
    juce::ComboBox box;
    // Set so findColour on the box resolves through this look; cleared before the test ends so the
    // box keeps no pointer to it.
    box.setLookAndFeel (&look);
    box.setSize (100, 30);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    const auto image = UiTest::paintInto (100, 30, [&] (juce::Graphics& g) { look.drawComboBox (g, 100, 30, false, 0, 0, 100, 30, box); });

    // Arrow size 10.5 about (85, 15): x 78.7 to 91.3, y 11.85 to 19.2.
    const auto arrow = UiTest::boundsWhere (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
    // Fractional extents round out to whole pixels: x 78.7 to 91.3 touches pixels 78 to 91, width
    // 14; y 11.85 to 19.2 touches 11 to 19, height 9.
    EXPECT_EQ (arrow, juce::Rectangle<int> (78, 11, 14, 9));
    EXPECT_EQ (image.getPixelAt (85, 15).getAlpha(), 255);

    juce::Label label;
    look.positionComboBoxText (box, label);
    // The label starts 10 px from the left and ends at 70, short of the arrow, with no border and
    // a 24 px font.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 0, 60, 30));
    EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (0));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 24.0f);
    box.setLookAndFeel (nullptr);
}

TEST (CustomLAFComboBox, ArrowSizePropertyScalesAndDisabledDims)
{
    CustomLAF look;
    look.scale = 2.0f;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setSize (100, 30);
    box.getProperties().set ("arrowSize", 5.0f);   // 10 at scale 2: x 79 to 91
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    box.setEnabled (false);
    const auto image = UiTest::paintInto (100, 30, [&] (juce::Graphics& g) { look.drawComboBox (g, 100, 30, false, 0, 0, 100, 30, box); });
    EXPECT_EQ (UiTest::inkBounds (image).getX(), 79);
    EXPECT_EQ (UiTest::inkBounds (image).getRight(), 91);
    // A disabled box draws the arrow at 0.3 alpha: round (255 × 0.3) = 77 at the arrow's centre.
    EXPECT_EQ (image.getPixelAt (85, 15).getAlpha(), juce::roundToInt (255 * 0.3f));
    box.setLookAndFeel (nullptr);
}

TEST (CustomLAFColours, Tables)
{
    CustomLAF custom;
    UpdateCheckerLookAndFeel update;
    // An ARGB of 0 means fully transparent; failures print the colour id in hex.
    const struct { juce::LookAndFeel& look; int id; juce::uint32 argb; } table[] {
        { custom, juce::Slider::textBoxOutlineColourId, 0 }, { custom, juce::Slider::textBoxBackgroundColourId, 0 },
        { custom, juce::TextEditor::backgroundColourId, 0 }, { custom, juce::TextEditor::outlineColourId, 0 },
        { custom, juce::TextEditor::focusedOutlineColourId, 0 }, { custom, juce::ComboBox::backgroundColourId, 0 },
        { custom, juce::ComboBox::outlineColourId, 0 },
        { custom, juce::ComboBox::textColourId, 0xFFCECECC }, { custom, juce::ComboBox::arrowColourId, 0xFFCECECC },
        { custom, juce::PopupMenu::textColourId, 0xFFCECECC }, { custom, juce::PopupMenu::highlightedTextColourId, 0xFFFFFFFF },
        { custom, juce::PopupMenu::highlightedBackgroundColourId, 0xFFCF5C36 },
        { custom, juce::Slider::textBoxTextColourId, 0xFFCECECC }, { custom, juce::Label::textColourId, 0xFFCECECC },
        { custom, juce::TextEditor::textColourId, 0xFFCECECC }, { custom, juce::BubbleComponent::backgroundColourId, 0xFF2D363E },
        { custom, juce::ResizableWindow::backgroundColourId, 0xFF333030 }, { custom, juce::TextButton::buttonColourId, 0xFF525252 },
        { update, juce::ResizableWindow::backgroundColourId, 0xFF2D363E }, { update, juce::Label::textColourId, 0xFFCECECC },
        { update, juce::TextButton::buttonColourId, 0xFF3A444E }, { update, juce::TextButton::buttonOnColourId, 0xFF4A5663 },
        { update, juce::TextButton::textColourOffId, 0xFFCECECC }, { update, juce::TextButton::textColourOnId, 0xFFFFFFFF },
    };
    for (const auto& entry : table)
        EXPECT_EQ (entry.look.findColour (entry.id).getARGB(), entry.argb) << std::hex << entry.id;
    EXPECT_EQ (custom.accentColour.getARGB(), 0xFFCF5C36u);
    EXPECT_EQ (custom.textColour.getARGB(), 0xFFCECECCu);
    EXPECT_EQ (custom.scale, 1.0f);
}

TEST (CustomLAFImages, EmbeddedStripsAndThumbAreSharedThroughTheImageCache)
{
    CustomLAF first, second;
    // Each strip is 256 px wide with 63 square frames; equal pixel-data pointers show the two
    // thumbs share one image and both looks share one knob strip.
    for (const auto* image : { &first.knobImage, &first.carrierKnobImage, &first.modKnobImage })
    {
        EXPECT_EQ (image->getWidth(), 256);
        EXPECT_EQ (image->getHeight(), 256 * 63);
    }
    EXPECT_EQ (first.verticalThumbImage.getWidth(), 256);
    EXPECT_EQ (first.verticalThumbImage.getPixelData(), first.horizontalThumbImage.getPixelData());
    EXPECT_EQ (first.knobImage.getPixelData(), second.knobImage.getPixelData());
}

TEST (UpdateCheckerLook, FixedFonts)
{
    UpdateCheckerLookAndFeel look;
    // Scale 3 and fontAudio are set to show this look ignores both: fixed 13 for buttons and 13.5
    // for labels.
    look.scale = 3.0f;
    juce::TextButton button;
    button.getProperties().set ("fontAudio", true);
    juce::Label label;
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 50).getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (look.getLabelFont (label).getHeight(), 13.5f);
}

TEST (AdsrLook, SliderLayoutNarrowsAndLengthensTheTrack)
{
    AdsrLookAndFeel adsr;
    CustomLAF reference;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    slider.setSize (55, 300);
    // A plain CustomLAF supplies the reference layout, so only the adjustments are asserted: x in
    // by d, width narrower by 2d, height longer by e, text box unchanged.
    const auto base = reference.getSliderLayout (slider);
    const auto layout = adsr.getSliderLayout (slider);
    // w = 55: d = round(5.6) = 6, e = 3.
    EXPECT_EQ (layout.sliderBounds.getX(), base.sliderBounds.getX() + 6);
    EXPECT_EQ (layout.sliderBounds.getWidth(), base.sliderBounds.getWidth() - 12);
    EXPECT_EQ (layout.sliderBounds.getHeight(), base.sliderBounds.getHeight() + 3);
    EXPECT_EQ (layout.textBoxBounds, base.textBoxBounds);
}

TEST (FontAudioComboLook, WaveformNamesAndFonts)
{
    FontAudioComboBoxLAF look;
    const struct { juce::juce_wchar glyph; const char* name; } cases[] {
        { fontaudio::glyphs::sine, "Sine" }, { fontaudio::glyphs::triangle, "Triangle" }, { fontaudio::glyphs::saw, "Saw" },
        { fontaudio::glyphs::square, "Square" }, { fontaudio::glyphs::noise, "Noise" }, { fontaudio::glyphs::dice, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FontAudioComboBoxLAF::waveformName (fontaudio::glyphText (c.glyph)), c.name);
    EXPECT_EQ (FontAudioComboBoxLAF::waveformName ("Sine"), "");

    juce::ComboBox box;
    // At scale 2 the combo font is 20 and the popup font 40, that is 10 and 20 times the scale;
    // the combo font uses the icon typeface.
    look.scale = 2.0f;
    EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 40.0f);
    EXPECT_EQ (look.getComboBoxFont (box).getTypefacePtr(), look.icons->getTypeface());
}

TEST (FontAudioComboLook, IdealItemWidthLeavesRoomForGlyphAndName)
{
    FontAudioComboBoxLAF look;
    int w = 0, h = 0;
    look.getIdealPopupMenuItemSize (fontaudio::glyphText (fontaudio::glyphs::triangle), false, 30, w, h);
    // Width is the name's width in a 20 px font, rounded, plus 80.
    EXPECT_EQ (w, juce::roundToInt (juce::Font (20.0f).getStringWidthFloat ("Triangle")) + 80);
    EXPECT_GT (h, 0);
}

TEST (FontAudioComboLook, ItemsDrawGlyphThenNameAndPlainTextFromTheLeft)
{
    UiTest::DefaultLook<> defaultLook;
    FontAudioComboBoxLAF look;
    const auto item = [&] (const juce::String& text, bool highlighted) {
        return UiTest::paintInto (200, 30, [&] (juce::Graphics& g) {
            // Items are drawn active, not as separators, unticked and without submenus; only the
            // text and highlight vary.
            look.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, true, highlighted, false, false, text, {}, nullptr, nullptr);
        });
    };

    const auto plain = UiTest::inkBounds (item ("Other", false));
    EXPECT_NEAR (plain.getX(), 10, 1);

    // The name starts after the 35-pixel glyph column.
    const auto named = item (fontaudio::glyphText (fontaudio::glyphs::sine), false);
    // Clipping from x 45 isolates the name, whose ink must start within 2 px of the clip edge; 10
    // to 45 must hold the glyph.
    const auto nameInk = UiTest::inkBounds (named.getClippedImage ({ 45, 0, 155, 30 }));
    EXPECT_NEAR (nameInk.getX(), 0, 2);
    EXPECT_FALSE (UiTest::inkBounds (named.getClippedImage ({ 10, 0, 35, 30 })).isEmpty()) << "the glyph";

    EXPECT_EQ (item ("Other", true).getPixelAt (1, 1), look.accentColour) << "highlight fills the item";
}

TEST (FontAudioComboLook, NamesStartAfterTheGlyphColumnAndNothingOfThemLiesBefore)
{
    // Free width f = width - 20; glyph column c = min (f, (int) (35 x scale)) from x + 10;
    // the name from x + 10 + c.
    UiTest::DefaultLook<> defaultLook;
    FontAudioComboBoxLAF look;
    // At scale 0.5, f = 100 and (int) (35 × 0.5) = 17; at scale 2, f = 300 and the column is 70,
    // so f never limits these cases.
    const struct { float scale; int width, glyphColumn; } cases[] {
        { 1.0f, 200, 35 }, { 2.0f, 320, 70 }, { 0.5f, 120, 17 },
    };
    for (const auto& c : cases)
    {
        look.scale = c.scale;
        // Item height scales with the look: 30 × scale.
        const auto height = (int) (30 * c.scale);
        const auto image = UiTest::paintInto (c.width, height, [&] (juce::Graphics& g) {
            look.drawPopupMenuItem (g, { 0, 0, c.width, height }, false, true, false, false, false,
                                    fontaudio::glyphText (fontaudio::glyphs::triangle), {}, nullptr, nullptr);
        });
        // columns is indexed by x and tested for truth as whether that column holds ink.
        const auto columns = UiTest::inkColumns (image);
        const auto nameStart = 10 + c.glyphColumn;

        // The glyph: one run of ink from the column's left edge, ending inside the column.
        int x = 0;
        while (x < c.width && ! columns[(size_t) x])
            ++x;
        EXPECT_NEAR (x, 10, 2) << c.scale;
        while (x < c.width && columns[(size_t) x])
            ++x;
        EXPECT_LT (x, nameStart) << "the glyph's ink stays in its column at scale " << c.scale;

        // Then nothing up to the name's column, where the name begins.
        while (x < c.width && ! columns[(size_t) x])
            ++x;
        EXPECT_GE (x, nameStart) << c.scale;
        EXPECT_LE (x, nameStart + 2) << c.scale;
    }
}

// Button texts drawn by the look: the operator tabs and the icon-font buttons.
class CustomLAFButtonText : public ::testing::Test
{
protected:
    juce::Image text (juce::TextButton& b)
    {
        // Draws only the button's text through the look, neither hovered nor pressed.
        return UiTest::paintInto (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { look.drawButtonText (g, b, false, false); });
    }

    // The text fitted centred into the area as JUCE fits it, in the given colour.
    juce::Image fitted (juce::TextButton& b, juce::Rectangle<int> area, juce::Colour colour)
    {
        // Expected image: the font the look chooses for this button, fitted on one line with a
        // minimum horizontal scale of 0.
        return UiTest::paintInto (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) {
            g.setFont (look.getTextButtonFont (b, b.getHeight()));
            g.setColour (colour);
            g.drawFittedText (b.getButtonText(), area, juce::Justification::centred, 1, 0.0f);
        });
    }

    // The colour of the fully covered text pixels, which must all be one.
    static juce::Colour solidInk (const juce::Image& image)
    {
        // Keeps the first pixel of highest alpha; an image with no ink returns a
        // default-constructed colour.
        juce::Colour found;
        int maxAlpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > maxAlpha)
                {
                    maxAlpha = c.getAlpha();
                    found = c;
                }
        return found;
    }

    UiTest::DefaultLook<> defaultLook;
    CustomLAF look;
    juce::TextButton button;
    const juce::Colour off { 0xFFFF0000 }, on { 0xFF00FF00 };
};

TEST_F (CustomLAFButtonText, TabDigitIsFittedLeftOfTheMarkerAndRaisedByATwoHundredthOfTheHeight)
{
    // (0, -round (0.02 h), w - round (0.18 w), h)
    const struct { int width, height, raise, textWidth; } cases[] {
        { 100, 40, 1, 82 }, { 60, 100, 2, 49 }, { 120, 150, 3, 98 },
    };
    // 100 × 40: raise round (0.8) = 1, width 100 − round (18) = 82; 60 × 100: 2 and 60 − round
    // (10.8) = 49; 120 × 150: 3 and 120 − round (21.6) = 98.
    button.setButtonText ("4");
    button.setColour (juce::TextButton::textColourOffId, off);
    for (const auto& c : cases)
    {
        button.setSize (c.width, c.height);
        const auto expected = fitted (button, { 0, -c.raise, c.textWidth, c.height }, off);
        EXPECT_EQ (UiTest::differingPixels (text (button), expected), 0) << c.width << " x " << c.height;
        // The unraised fit must differ, so the raise shows up in the pixels at every size.
        EXPECT_GT (UiTest::differingPixels (text (button), fitted (button, { 0, 0, c.textWidth, c.height }, off)), 0)
            << "not at the top of the button: " << c.width << " x " << c.height;
    }
}

TEST_F (CustomLAFButtonText, IconTextIsFittedCentredOverTheWholeButton)
{
    button.setButtonText (fontaudio::glyphText (fontaudio::glyphs::save));
    button.getProperties().set ("fontAudio", true);
    button.setColour (juce::TextButton::textColourOffId, off);
    // A wide and a tall button: the glyph must match a centred fit over the full bounds, with its
    // ink centre within 1 px of the middle.
    for (const auto& [w, h] : { std::pair { 200, 60 }, std::pair { 44, 90 } })
    {
        button.setSize (w, h);
        const auto image = text (button);
        EXPECT_EQ (UiTest::differingPixels (image, fitted (button, { 0, 0, w, h }, off)), 0) << w << " x " << h;
        EXPECT_NEAR (UiTest::inkBounds (image).toFloat().getCentreX(), (float) w / 2.0f, 1.0f) << w << " x " << h;
    }
}

TEST_F (CustomLAFButtonText, ToggledTextTakesTheOnColourAndDisabledTextHalfItsAlpha)
{
    button.setColour (juce::TextButton::textColourOffId, off);
    button.setColour (juce::TextButton::textColourOnId, on);
    button.setSize (120, 90);
    juce::Component parent;
    // The button goes into a parent so that disabling the parent can be tested.
    parent.addAndMakeVisible (button);

    const struct { const char* what; juce::String text; bool fontAudio; } kinds[] {
        { "tab", "2", false }, { "icon button", fontaudio::glyphText (fontaudio::glyphs::open), true },
    };
    for (const auto& kind : kinds)
    {
        button.setButtonText (kind.text);
        // Removed before each kind so only the icon-button pass carries the property.
        button.getProperties().remove ("fontAudio");
        if (kind.fontAudio)
            button.getProperties().set ("fontAudio", true);

        button.setToggleState (false, juce::dontSendNotification);
        EXPECT_EQ (solidInk (text (button)), off) << kind.what;
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (solidInk (text (button)), on) << kind.what;

        // 255 x 0.5 rounds to 128, 0xCC x 0.5 is 102; a disabled parent counts as well.
        button.setEnabled (false);
        // Green above 0xF0 shows the halved ink still uses the on colour.
        EXPECT_EQ (solidInk (text (button)).getAlpha(), 0x80) << kind.what;
        EXPECT_GT (solidInk (text (button)).getGreen(), 0xF0) << kind.what;
        button.setEnabled (true);
        parent.setEnabled (false);
        // An on colour with alpha 0xCC shows the halving applies to the colour's own alpha, giving
        // 0x66, with only the parent disabled.
        button.setColour (juce::TextButton::textColourOnId, on.withAlpha ((juce::uint8) 0xCC));
        EXPECT_EQ (solidInk (text (button)).getAlpha(), 0x66) << kind.what;
        parent.setEnabled (true);
        // Restores the full on colour for the next kind.
        button.setColour (juce::TextButton::textColourOnId, on);
    }
    // Detached before the local parent is destroyed, so the fixture's button is left without a
    // parent.
    parent.removeChildComponent (&button);
}
