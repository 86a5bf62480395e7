/*
 * Checks LookAndFeel_Q1 in several ways. It compares its colour table, and its button and bubble
 * painting pixel by pixel against reference shapes. It checks the shading of disabled, pressed and
 * hovered buttons, the corners of connected buttons and combo boxes, and its alert windows. The
 * alert windows are checked for size and button placement against LookAndFeel_V2, for button
 * colours that fall back to the default look, for the box gradient, and for the positions of icon
 * and text. Images come from UiTest::paintInto and are compared with differingPixels or by
 * sampling single pixels.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/looks/LookAndFeel_Q1.h"

#include <gtest/gtest.h>

namespace
{
using quor::LookAndFeel_Q1;

using UiTest::differingPixels;

// Paints at the button's current size, so each test sets the size before calling this.
juce::Image buttonBackground (LookAndFeel_Q1& look, juce::TextButton& button, juce::Colour colour, bool highlighted = false,
                              bool down = false)
{
    return UiTest::paintInto (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) {
        look.drawButtonBackground (g, button, colour, highlighted, down);
    });
}
} // namespace

TEST (LookAndFeelQ1, ColourTable)
{
    LookAndFeel_Q1 look;
    // Each id must resolve to exactly this ARGB value on a freshly constructed look.
    const struct { int id; juce::uint32 argb; } table[] {
        { juce::ResizableWindow::backgroundColourId, 0xFF333030 },
        { LookAndFeel_Q1::baseColourId, 0xFF4A4A4A },
        { juce::AlertWindow::textColourId, 0xFFFFFFFF },
        { juce::TextButton::buttonColourId, 0xFF525252 },   // 255 - (255 - 0x4A) / 1.05, truncated
        { juce::TextButton::buttonOnColourId, 0xFF5A5A5A },
        { juce::ComboBox::outlineColourId, 0x00000000 },
    };
    for (const auto& entry : table)
        EXPECT_EQ (look.findColour (entry.id).getARGB(), entry.argb) << std::hex << entry.id;

    EXPECT_EQ (LookAndFeel_Q1::baseColourId, 0x1001);
    // The look leaves these ids without a colour.
    for (const auto id : { 0x1100, 0x1101, 0x1102, 0x1103 })
        EXPECT_FALSE (look.isColourSpecified (id)) << std::hex << id;
}

TEST (LookAndFeelQ1, ButtonBackgroundIsARoundedRectangleOfASixthOfTheHeight)
{
    LookAndFeel_Q1 look;
    juce::TextButton button;
    button.setSize (60, 30);
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    const juce::Colour red (0xFFC00000);

    // The expected shape is inset half a pixel on every side, 59 by 29, with radius 30 / 6 = 5.
    // The outline is made transparent so only the fill is compared, and any anti-aliasing
    // difference counts.
    const auto expected = UiTest::paintInto (60, 30, [&] (juce::Graphics& g) {
        g.setColour (red);
        g.fillRoundedRectangle (0.5f, 0.5f, 59.0f, 29.0f, 5.0f);
    });
    EXPECT_EQ (differingPixels (buttonBackground (look, button, red), expected), 0);
}

TEST (LookAndFeelQ1, DisabledButtonHalvesTheAlpha)
{
    LookAndFeel_Q1 look;
    juce::TextButton button;
    button.setSize (60, 30);
    button.setEnabled (false);
    const auto image = buttonBackground (look, button, juce::Colour (0xFF808080));
    // Half of 255 is 127.5, and the centre pixel is expected at 0x80.
    EXPECT_EQ (image.getPixelAt (30, 15).getAlpha(), 0x80);
}

TEST (LookAndFeelQ1, PressedAndHoveredButtonsContrast)
{
    LookAndFeel_Q1 look;
    juce::TextButton button;
    button.setSize (60, 30);
    const juce::Colour dark (0xFF202020);
    // Pressed shifts the colour by contrasting (0.2) and hover by the smaller contrasting (0.05).
    // The centre pixel must match exactly.
    EXPECT_EQ (buttonBackground (look, button, dark, false, true).getPixelAt (30, 15), dark.contrasting (0.2f));
    EXPECT_EQ (buttonBackground (look, button, dark, true, false).getPixelAt (30, 15), dark.contrasting (0.05f));
}

TEST (LookAndFeelQ1, ConnectedEdgesSquareTheirCornersAndStrokeTheOutline)
{
    LookAndFeel_Q1 look;
    juce::TextButton button;
    button.setSize (60, 30);
    button.setConnectedEdges (juce::Button::ConnectedOnLeft);
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::white);
    const auto image = buttonBackground (look, button, juce::Colour (0xFF0000C0));

    // With the left edge connected, the left corners stay square, so pixels one in from them are
    // nearly opaque. The matching pixels at the rounded right corners are mostly transparent.
    EXPECT_GT (image.getPixelAt (1, 1).getAlpha(), 200) << "top-left square";
    EXPECT_GT (image.getPixelAt (1, 28).getAlpha(), 200) << "bottom-left square";
    EXPECT_LT (image.getPixelAt (58, 1).getAlpha(), 100) << "top-right rounded";
    EXPECT_LT (image.getPixelAt (58, 28).getAlpha(), 100) << "bottom-right rounded";
    EXPECT_GT (image.getPixelAt (30, 0).getBrightness(), 0.5f) << "white outline along the top";
}

TEST (LookAndFeelQ1, BubbleIsARoundedBodyWithoutArrow)
{
    struct Bubble : public juce::BubbleComponent
    {
        // Zero content size and empty content leave only drawBubble's own painting in the image.
        void getContentSize (int& w, int& h) override { w = h = 0; }
        void paintContent (juce::Graphics&, int, int) override {}
    };
    LookAndFeel_Q1 look;
    Bubble bubble;
    const juce::Colour panel (0xFF2D363E);
    bubble.setColour (juce::BubbleComponent::backgroundColourId, panel);
    const juce::Rectangle<float> body (10.0f, 10.0f, 100.0f, 60.0f);

    const auto draw = [&] (juce::Point<float> tip) {
        return UiTest::paintInto (120, 90, [&] (juce::Graphics& g) { look.drawBubble (g, bubble, tip, body); });
    };
    const auto expected = UiTest::paintInto (120, 90, [&] (juce::Graphics& g) {
        g.setColour (panel);
        g.fillRoundedRectangle (body, 2.0f);
    });
    // A tip outside the body to the top-left and one to the bottom-right both give the plain
    // rounded body, so no arrow is drawn toward either.
    EXPECT_EQ (differingPixels (draw ({ 0.0f, 0.0f }), expected), 0);
    EXPECT_EQ (differingPixels (draw ({ 115.0f, 85.0f }), expected), 0);
}

TEST (LookAndFeelQ1, ComboBoxCornersAreSquareOnlyWhenAsked)
{
    LookAndFeel_Q1 look;
    juce::ComboBox box;
    box.setSize (80, 24);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::red);
    const auto cornerAlpha = [&] {
        return UiTest::paintInto (80, 24, [&] (juce::Graphics& g) { look.drawComboBox (g, 80, 24, false, 0, 0, 80, 24, box); })
            .getPixelAt (0, 0)
            .getAlpha();
    };
    // The top-left pixel is mostly transparent while the corner is rounded and fully opaque only
    // when squareCombo is true. A false value acts like a missing property.
    EXPECT_LT (cornerAlpha(), 128) << "no property: corner 3";
    box.getProperties().set ("squareCombo", false);
    EXPECT_LT (cornerAlpha(), 128) << "false: corner 3";
    box.getProperties().set ("squareCombo", true);
    EXPECT_EQ (cornerAlpha(), 255);
}

class LookAndFeelQ1Alert : public ::testing::Test
{
protected:
    std::unique_ptr<juce::AlertWindow> create (juce::LookAndFeel& look)
    {
        // Builds a window with OK and Cancel buttons and the info icon. The caller owns the window
        // through the returned pointer.
        return std::unique_ptr<juce::AlertWindow> (look.createAlertWindow ("Title", "A message of some length", "OK", "Cancel", {},
                                                                          juce::MessageBoxIconType::InfoIcon, 2, nullptr));
    }

    static std::vector<juce::TextButton*> buttonsOf (juce::AlertWindow& window)
    {
        return UiTest::childrenOfType<juce::TextButton> (window);
    }
};

TEST_F (LookAndFeelQ1Alert, GrowsBy25OnEverySideAndMovesItsButtons)
{
    // The same window from JUCE's own look and from ours, laid out by the default look.
    UiTest::DefaultLook<LookAndFeel_Q1> defaultLook;
    juce::LookAndFeel_V2 reference;
    LookAndFeel_Q1 look;
    auto theirs = create (reference);
    auto ours = create (look);

    // Growing by 25 on every side means 50 wider and 50 taller around the same centre.
    EXPECT_EQ (ours->getBounds(), theirs->getBounds().expanded (25));
    EXPECT_EQ (ours->getBounds().getCentre(), theirs->getBounds().getCentre());

    const auto theirButtons = buttonsOf (*theirs), ourButtons = buttonsOf (*ours);
    ASSERT_EQ (ourButtons.size(), 2u);
    for (size_t i = 0; i < ourButtons.size(); ++i)
    {
        // The 25 to the right matches the side growth, while the 40 down is the top growth of 25
        // plus 15 more.
        EXPECT_EQ (ourButtons[i]->getPosition(), theirButtons[i]->getPosition() + juce::Point<int> (25, 40));
        // This is the look's TextButton::buttonColourId value from the colour table.
        EXPECT_EQ (ourButtons[i]->findColour (juce::TextButton::buttonColourId).getARGB(), 0xFF525252u);
    }
}

TEST_F (LookAndFeelQ1Alert, ButtonColoursComeFromTheLookThenTheDefault)
{
    LookAndFeel_Q1 look, fallback;
    look.setColour (LookAndFeel_Q1::alertButton1ColourId, juce::Colours::red);
    fallback.setColour (LookAndFeel_Q1::alertButton2ColourId, juce::Colours::blue);
    // fallback is the default look only while the window is being made. The buttons still show
    // blue after it is cleared, so their colours are fixed when the window is created.
    juce::LookAndFeel::setDefaultLookAndFeel (&fallback);
    auto window = create (look);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    const auto buttons = buttonsOf (*window);
    ASSERT_EQ (buttons.size(), 2u);
    // alertButton1 is taken from look itself. look is given no alertButton2 colour, so the second
    // button takes the fallback's blue.
    EXPECT_EQ (buttons[0]->findColour (juce::TextButton::buttonColourId), juce::Colours::red);
    EXPECT_EQ (buttons[1]->findColour (juce::TextButton::buttonColourId), juce::Colours::blue);
}

TEST_F (LookAndFeelQ1Alert, BoxIsAVerticalGradientOfTheWindowColour)
{
    LookAndFeel_Q1 look;
    auto window = create (look);
    window->setLookAndFeel (&look);
    const auto w = window->getWidth(), h = window->getHeight();
    juce::TextLayout layout;
    const auto image = UiTest::paintInto (w, h, [&] (juce::Graphics& g) {
        look.drawAlertBox (g, *window, { 0, 0, w, h / 2 }, layout);
    });

    // The top is the window background colour and the bottom the same colour darkened by 0.2.
    // Samples are taken 10 pixels in from the right edge, one row from the top and one from the
    // bottom, with a tolerance of 2 on red.
    const auto top = juce::Colour (0xFF333030), bottom = top.darker (0.2f);
    const auto nearTop = image.getPixelAt (w - 10, 1), nearBottom = image.getPixelAt (w - 10, h - 2);
    EXPECT_NEAR (nearTop.getRed(), top.getRed(), 2);
    EXPECT_NEAR (nearBottom.getRed(), bottom.getRed(), 2);
    // The top-left corner is rounded, while (2, 2) already lies inside the body.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128) << "rounded corner";
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 255);
    window->setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelQ1Alert, InfoIconOfA100HighAlertIs120Wide)
{
    // The icon rectangle starts at (-12, -12) and is 120 wide: its circle reaches
    // x = 108 on the centre line, and nothing of the icon's colour lies beyond.
    LookAndFeel_Q1 look;
    // A black background leaves the icon as the only region whose blue channel is above 20.
    look.setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::black);
    auto window = create (look);
    window->setLookAndFeel (&look);
    window->setSize (400, 100);
    juce::TextLayout layout;
    const auto image = UiTest::paintInto (400, 100, [&] (juce::Graphics& g) {
        look.drawAlertBox (g, *window, { 0, 0, 400, 50 }, layout);
    });
    const auto icon = UiTest::boundsWhere (image, [] (juce::Colour c) { return c.getBlue() > 20; });
    EXPECT_EQ (icon.getX(), 0);
    EXPECT_NEAR (icon.getRight(), 108, 1);
    window->setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelQ1Alert, TextStartsAt80BesideAnIconAndAt0WithoutOne30FromTheTop)
{
    UiTest::DefaultLook<> defaultLook;   // Lato for the text
    LookAndFeel_Q1 look;
    juce::AttributedString title;
    title.append ("Update Downloaded", juce::Font (20.0f), juce::Colours::white);
    juce::TextLayout layout, empty;
    layout.createLayout (title, 300.0f);

    // Where the layout's ink lies when it is drawn from the origin.
    const auto fromOrigin = UiTest::inkBounds (
        UiTest::paintInto (400, 200, [&] (juce::Graphics& g) { layout.draw (g, { 0.0f, 0.0f, 400.0f, 150.0f }); }));
    ASSERT_FALSE (fromOrigin.isEmpty());

    const struct { juce::MessageBoxIconType icon; int x; } cases[] {
        { juce::MessageBoxIconType::InfoIcon, 80 }, { juce::MessageBoxIconType::WarningIcon, 80 },
        { juce::MessageBoxIconType::QuestionIcon, 80 }, { juce::MessageBoxIconType::NoIcon, 0 },
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<juce::AlertWindow> window (look.createAlertWindow ("Title", "message", "OK", {}, {}, c.icon, 1, nullptr));
        window->setLookAndFeel (&look);
        window->setSize (400, 200);
        const auto box = [&] (juce::TextLayout& text) {
            return UiTest::paintInto (400, 200, [&] (juce::Graphics& g) { look.drawAlertBox (g, *window, { 0, 0, 400, 100 }, text); });
        };
        // Painting the box once with the title layout and once with an empty layout isolates the
        // text, because icon and background are the same in both.
        const auto withText = box (layout), without = box (empty);
        // The text's ink: where the box with the text differs from the box without it.
        int left = 400, top = 200;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if (withText.getPixelAt (x, y) != without.getPixelAt (x, y))
                {
                    left = juce::jmin (left, x);
                    top = juce::jmin (top, y);
                }
        EXPECT_NEAR (left, fromOrigin.getX() + c.x, 1) << (int) c.icon;
        EXPECT_NEAR (top, fromOrigin.getY() + 30, 1) << (int) c.icon;
        window->setLookAndFeel (nullptr);
    }
}
