/*
 * Checks DimmerOverlay and AttributedLabel. DimmerOverlay paints black over whatever lies beneath
 * it, at an alpha derived from its opacity, and MessageBoxes share one overlay through a show
 * count. AttributedLabel is checked for drawing coloured runs with justification. Pixel checks
 * take uitest::snapshot of a parent that paints white, so any darkening shows up as a non-white
 * pixel.
 */
#include "tests/libraries/ui/UiTestSupport.h"
#include "libraries/ui/AttributedLabel.h"
#include "ui/controls/MessageBox.h"
#include "libraries/ui/DimmerOverlay.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (DimmerOverlay, OpacityBecomesTheAlphaOfBlackClampedAndRounded)
{
    struct Case
    {
        float opacity;
        int alpha;
    };
    // Alpha is opacity x 255, rounded and clamped to 0..255: 0.5 gives 127.5, which rounds to 128,
    // and 0.25 gives 63.75, which rounds to 64. NaN gives 0 and infinity gives 255.
    for (const auto c : { Case { 0.5f, 128 }, Case { 0.0f, 0 }, Case { 1.0f, 255 }, Case { 0.25f, 64 },
                          Case { -0.3f, 0 }, Case { 7.0f, 255 }, Case { std::nanf (""), 0 },
                          Case { std::numeric_limits<float>::infinity(), 255 } })
    {
        quor::DimmerOverlay overlay (c.opacity);
        EXPECT_EQ (overlay.getAlpha(), c.alpha) << c.opacity;
    }
}

TEST (DimmerOverlay, DarkensWhatLiesUnderIt)
{
    struct White : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    } parent;
    quor::DimmerOverlay overlay (0.5f);
    parent.setSize (20, 20);
    parent.addChildComponent (overlay);
    overlay.setBounds (0, 0, 10, 20);
    overlay.show();

    const auto image = uitest::snapshot (parent);
    const auto dimmed = image.getPixelAt (5, 10);
    // Half-alpha black over white leaves about 127 in each channel, and equal red and blue means
    // the result stays grey.
    EXPECT_NEAR (dimmed.getRed(), 127, 1);
    EXPECT_EQ (dimmed.getRed(), dimmed.getBlue());
    // Outside the overlay's bounds the parent shows through unchanged.
    EXPECT_EQ (image.getPixelAt (15, 10), juce::Colours::white);

    overlay.hide();
    // Hiding the overlay restores plain white.
    EXPECT_EQ (uitest::snapshot (parent).getPixelAt (5, 10), juce::Colours::white);
}

// Two message boxes on one dimmer: the window is dimmed while either is visible.
TEST (DimmerOverlay, DimsWhileAnyMessageBoxOnItIsVisible)
{
    struct White : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    } window;
    window.setSize (60, 60);
    quor::DimmerOverlay dimmer (0.5f); // outlives the boxes, which hide from it when destroyed
    window.addChildComponent (dimmer);
    dimmer.setBounds (window.getLocalBounds());

    // Each box points at the shared dimmer through overlay; its visibility changes are expected to
    // add to or take from showCount.
    quor::MessageBox first, second;
    for (auto* box : { &first, &second })
    {
        box->overlay = &dimmer;
        window.addChildComponent (box);
        box->setBounds (40, 40, 20, 20);
    }
    const auto dimmedAt = [&window] { return uitest::snapshot (window).getPixelAt (10, 10) != juce::Colours::white; };

    first.setVisible (true);
    second.setVisible (true);
    // second still holds its count, so the dimmer stays shown after first hides.
    first.setVisible (false);
    EXPECT_TRUE (dimmer.isVisible());
    EXPECT_TRUE (dimmedAt());
    first.setVisible (true);
    first.updateOverlay (true); // already counted: not counted twice
    // Both boxes are visible, so the count is 2, not 3.
    EXPECT_EQ (dimmer.showCount, 2);

    first.setVisible (false);
    second.setVisible (false);
    EXPECT_FALSE (dimmer.isVisible());
    EXPECT_FALSE (dimmedAt());
    // Once neither box is visible, the count returns to zero and the dimmer hides.
    EXPECT_EQ (dimmer.showCount, 0);
}

TEST (AttributedLabel, DrawsItsRunsWithTheirColoursAndJustification)
{
    uitest::useLatoEverywhere();
    juce::AttributedString text;
    text.append ("Left ", juce::Font (uitest::lato()).withHeight (18.0f), juce::Colours::red);
    text.append ("right", juce::Font (uitest::lato()).withHeight (18.0f), juce::Colour (0xff0000ff));
    text.setJustification (juce::Justification::centredRight);

    quor::AttributedLabel label;
    label.setText (text);
    label.setSize (200, 30);
    const auto image = uitest::snapshot (label);

    int redLeft = 0, redRight = 0, blue = 0;
    float lastRedX = 0, firstBlueX = 1000;
    // Counts opaque pixels that are clearly red or clearly blue, and notes the rightmost red
    // column and the leftmost blue one.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() < 200)
                continue;
            if (p.getRed() > 200 && p.getBlue() < 60)
            {
                (x < 100 ? redLeft : redRight)++;
                lastRedX = std::max (lastRedX, static_cast<float> (x));
            }
            if (p.getBlue() > 200 && p.getRed() < 60)
            {
                ++blue;
                firstBlueX = std::min (firstBlueX, static_cast<float> (x));
            }
        }
    EXPECT_EQ (redLeft, 0); // right-justified: nothing in the left half
    EXPECT_GT (redRight, 20);
    EXPECT_GT (blue, 20);
    EXPECT_LT (lastRedX, firstBlueX); // "Left " before "right"
    // getText joins the runs' text into one string.
    EXPECT_EQ (label.getText().getText(), "Left right");
}
