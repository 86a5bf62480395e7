/*
 * Tests MessageBox's ratio-based layout, its painting, its ownership of added components and its
 * counting on an Overlay, along with Overlay's own show/hide counting and BubbleMessageComponent's
 * sizing, drawing and closing. Layout tests set a size and compare bounds against worked numbers.
 * Overlay tests toggle visibility and read showCount. Bubble tests install the default look first,
 * so their fonts match the TextLayouts built here. Click tests put a window on the desktop and
 * send clicks through its peer, so clicks are dispatched as they would be from a real mouse.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/BubbleMessageComponent.h"
#include "ui/controls/MessageBox.h"
#include "libraries/ui/Overlay.h"

#include <gtest/gtest.h>

using quor::MessageBox;

TEST (MessageBoxLayout, ContentAndButtonRowFromTheRatios)
{
    // 200 x 60 with the button ratio 0.475: margins of 10 and 6 leave 180 x 48 inside.
    // The content gets 0.525 of that height less 3 (22 px); the button row starts
    // 28 px down the inside (25.2 + 3, truncated) and takes the remaining 20 px; the
    // two buttons share the width less their 12 px gap, 84 px each.
    MessageBox box;
    // Raw pointers are handed over; DeletesWhatItWasGiven shows the box deletes them.
    auto* content = new juce::Component();
    auto* first = new juce::TextButton ("A");
    auto* second = new juce::TextButton ("B");
    box.addComponent (content, { 0.0f, 0.0f, 1.0f, 1.0f });
    box.addButton (first);
    box.addButton (second);
    box.setButtonRatio (0.475f);
    box.setSize (200, 60);

    // The first button starts at 6 + 28 = 34; the second starts at 10 + 84 + 12 = 106.
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (10, 6, 180, 22));
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (10, 34, 84, 20));
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (106, 34, 84, 20));
    EXPECT_TRUE (content->isVisible());
    EXPECT_TRUE (first->isVisible());
}

TEST (MessageBoxLayout, RelativeRectanglesAndNoButtons)
{
    // 400 x 100 with the default ratios: margins of 20 and 10 leave 360 x 80 inside,
    // of which the content gets 0.775 of the height less 5 (57 px), with no buttons.
    MessageBox box;
    auto* upper = new juce::Component();
    auto* lower = new juce::Component();
    box.addComponent (upper, { 0.0f, 0.0f, 1.0f, 0.5f });
    box.addComponent (lower, { 0.25f, 0.5f, 0.5f, 0.5f });
    box.setSize (400, 100);
    // Upper: 0.5 x 57 = 28.5, truncated to 28. Lower: x = 20 + 0.25 x 360 = 110, y = 10 + 28.5 =
    // 38.5, truncated to 38, width 0.5 x 360 = 180, height 28.
    EXPECT_EQ (upper->getBounds(), juce::Rectangle<int> (20, 10, 360, 28));
    EXPECT_EQ (lower->getBounds(), juce::Rectangle<int> (110, 38, 180, 28));
}

TEST (MessageBoxLayout, LookupsOutsideTheListsGiveNull)
{
    MessageBox box;
    box.addButton (new juce::TextButton ("A"));
    box.addButton (new juce::TextButton ("B"));
    EXPECT_NE (box.getButton (0), nullptr);
    EXPECT_NE (box.getButton (1), nullptr);
    // Indexes outside the button list give null, and with no components added every component
    // index does, 0 included.
    EXPECT_EQ (box.getButton (-1), nullptr);
    EXPECT_EQ (box.getButton (2), nullptr);
    for (const auto index : { -1, 0, 1 })
        EXPECT_EQ (box.getComponent (index), nullptr);
}

TEST (MessageBoxLayout, DeletesWhatItWasGiven)
{
    // SafePointers turn null when their component is deleted, so deletion can be checked without
    // touching freed memory.
    juce::Component::SafePointer<juce::Component> content, button;
    {
        MessageBox box;
        content = new juce::Component();
        button = new juce::TextButton ("A");
        box.addComponent (content.getComponent(), { 0.0f, 0.0f, 1.0f, 1.0f });
        box.addButton (button.getComponent());
    }
    EXPECT_EQ (content.getComponent(), nullptr);
    EXPECT_EQ (button.getComponent(), nullptr);
}

TEST (MessageBoxPaint, GradientFromTheWindowColourAndRoundedCorners)
{
    MessageBox box;
    // The top row is expected to carry this colour; every checked channel at the bottom row is
    // lower.
    box.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xFF2D363E));
    box.setSize (300, 100);
    const auto image = UiTest::render (box);

    const auto top = image.getPixelAt (150, 0), bottom = image.getPixelAt (150, 99);
    EXPECT_NEAR (top.getRed(), 0x2D, 1);
    EXPECT_NEAR (top.getBlue(), 0x3E, 1);
    EXPECT_NEAR (bottom.getRed(), 0x25, 1);
    EXPECT_NEAR (bottom.getGreen(), 0x2D, 1);
    EXPECT_NEAR (bottom.getBlue(), 0x33, 1);
    // Corner radius 0.05 x H = 5: the corner pixel is clear, (5, 5) is inside.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // The corner pixel (0, 0) lies outside the 5 px rounding, while (5, 5) is already inside the
    // body.
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 255);
    // The middle of the left edge is opaque, so the rounding affects only the corners.
    EXPECT_EQ (image.getPixelAt (0, 50).getAlpha(), 255);
}

class MessageBoxOverlay : public ::testing::Test
{
protected:
    // The box keeps a raw pointer to the fixture's overlay, which outlives any box made in a test
    // body.
    std::unique_ptr<MessageBox> boxOnOverlay()
    {
        auto box = std::make_unique<MessageBox>();
        box->overlay = &overlay;
        return box;
    }
    quor::Overlay overlay;
};

TEST_F (MessageBoxOverlay, EachVisibleBoxCountsOnce)
{
    // A box shown before it drives the overlay is not counted: hiding it leaves the
    // count that another client holds.
    auto box = boxOnOverlay();
    // With no overlay attached, this show is not counted, so the later hide must not take away a
    // count.
    box->overlay = nullptr;
    box->setVisible (true);
    box->overlay = &overlay;
    // Stands for another client of the overlay, holding the one count the box must leave alone.
    overlay.show();
    box->setVisible (false);
    EXPECT_EQ (overlay.showCount, 1) << "hiding an uncounted box";
    overlay.hide();
    ASSERT_EQ (overlay.showCount, 0);

    box->setVisible (true);
    // A second report of being shown must not add a second count.
    box->updateOverlay (true);
    EXPECT_EQ (overlay.showCount, 1) << "shown twice, counted once";
    EXPECT_TRUE (overlay.isVisible());

    auto other = boxOnOverlay();
    other->setVisible (true);
    EXPECT_EQ (overlay.showCount, 2);
    box->setVisible (false);
    EXPECT_EQ (overlay.showCount, 1);
    EXPECT_TRUE (overlay.isVisible()) << "visible while one box still shows";
}

TEST_F (MessageBoxOverlay, DestroyingACountedBoxTakesItOut)
{
    auto box = boxOnOverlay();
    box->setVisible (true);
    // Destroying a box that is shown and counted gives its count back, and the overlay hides.
    box.reset();
    EXPECT_EQ (overlay.showCount, 0);
    EXPECT_FALSE (overlay.isVisible());

    // This box was never shown, so destroying it must leave the other client's count of 1.
    auto uncounted = boxOnOverlay();
    overlay.show();
    uncounted.reset();
    EXPECT_EQ (overlay.showCount, 1);
}

TEST (Overlay, ShowsWhileAnyClientWantsIt)
{
    quor::Overlay overlay;
    overlay.show();
    overlay.show();
    overlay.hide();
    EXPECT_TRUE (overlay.isVisible());
    overlay.hide();
    EXPECT_FALSE (overlay.isVisible());
    // This hide has no matching show; afterwards a single show leaves the overlay hidden and only
    // a second one shows it.
    overlay.hide();
    overlay.show();
    EXPECT_FALSE (overlay.isVisible()) << "an unmatched hide keeps it hidden";
    overlay.show();
    EXPECT_TRUE (overlay.isVisible());
}

namespace
{
// A parent on screen with a bubble in it.
struct BubbleWindow : public juce::Component
{
    BubbleWindow()
    {
        // Added hidden; showAt is what makes the bubble visible.
        addChildComponent (bubble);
        setSize (600, 400);
    }
    quor::BubbleMessageComponent bubble;
};

juce::AttributedString aboutText()
{
    juce::AttributedString text;
    text.append ("Kelvra\n", juce::Font (24.0f, juce::Font::bold), juce::Colours::white);
    text.append ("A six-operator synthesizer", juce::Font (16.0f), juce::Colours::white);
    return text;
}

// The peer's handleMouseEvent sends a press, then a release 10 ms later, through the desktop's
// mouse source as a real click; the window must already be on the desktop, or getPeer is null.
void clickOn (juce::Component& window, juce::Point<float> at)
{
    auto* peer = window.getPeer();
    const auto time = juce::Time::currentTimeMillis();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    peer->handleMouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, time);
    peer->handleMouseEvent (source, at, juce::ModifierKeys(), 0.0f, 0.0f, time + 10);
}

void waitMs (int ms)
{
    UiTest::runMessagesFor (ms);
}
} // namespace

TEST (Bubble, ContentSizeIsTheLayoutWithATenthOfItsWidthAround)
{
    // The default look stays installed for the whole test, so the bubble and the reference layout
    // get their fonts from the same source.
    UiTest::DefaultLook<> look;
    BubbleWindow window;
    window.bubble.showAt ({ 100, 100, 20, 20 }, aboutText());

    juce::TextLayout layout;
    // 256 is the widest line allowed, and the layout is expected to respect it.
    layout.createLayoutWithBalancedLineLengths (aboutText(), 256.0f);
    int w = 0, h = 0;
    window.bubble.getContentSize (w, h);
    // The content is the layout plus a tenth of the layout width: with a 200 px wide, 60 px high
    // layout that gives 220 x 80.
    EXPECT_EQ (w, (int) (layout.getWidth() * 1.1f));
    EXPECT_EQ (h, (int) (layout.getWidth() * 0.1f + layout.getHeight()));
    EXPECT_LE (layout.getWidth(), 256.0f);
    EXPECT_TRUE (window.bubble.isVisible());
}

TEST (Bubble, TextIsDrawnInsetByAHalfPadding)
{
    UiTest::DefaultLook<> look;
    quor::BubbleMessageComponent bubble;
    juce::AttributedString text;
    text.append ("MMMM", juce::Font (40.0f), juce::Colours::white);
    bubble.showAt ({ 0, 0, 10, 10 }, text);
    int w = 0, h = 0;
    bubble.getContentSize (w, h);
    // paintContent is called straight into an image of the content size, with no window and no
    // arrow.
    const auto image = UiTest::paintInto (w, h, [&] (juce::Graphics& g) { bubble.paintContent (g, w, h); });
    // Padding p = 0.1 x the layout width: the layout is drawn in (p/2, p/2, w - p, h - p).
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (text, 256.0f);
    const auto p = layout.getWidth() * 0.1f;
    const auto expected = UiTest::paintInto (w, h, [&] (juce::Graphics& g) {
        layout.draw (g, { p / 2.0f, p / 2.0f, (float) w - p, (float) h - p });
    });
    EXPECT_FALSE (UiTest::inkBounds (image).isEmpty());
    // Ink bounds are compared instead of pixels, so only the placement of the text has to match.
    EXPECT_EQ (UiTest::inkBounds (image), UiTest::inkBounds (expected));
}

TEST (Bubble, ClosesOnTheNextClickAnywhere)
{
    UiTest::DefaultLook<> look;
    BubbleWindow window;
    window.addToDesktop (0);
    window.setVisible (true);
    waitMs (50);

    window.bubble.showAt ({ 100, 100, 20, 20 }, aboutText());
    // Two hundred milliseconds of messages with no click check that the bubble does not close on a
    // timer.
    waitMs (200);
    EXPECT_TRUE (window.bubble.isVisible()) << "not closed by time";

    clickOn (window, { 500.0f, 350.0f });
    waitMs (200);
    EXPECT_FALSE (window.bubble.isVisible());

    window.bubble.showAt ({ 100, 100, 20, 20 }, aboutText());
    EXPECT_TRUE (window.bubble.isVisible()) << "shown again";
    // Bubble bounds are relative to the window, and clicks go to the window's peer, so its centre
    // can be clicked directly.
    const auto centre = window.bubble.getBounds().getCentre().toFloat();
    clickOn (window, centre);
    waitMs (200);
    EXPECT_FALSE (window.bubble.isVisible()) << "a click on the bubble closes it too";
}

TEST (Bubble, NotOnScreenIgnoresClicks)
{
    UiTest::DefaultLook<> look;
    // This window never goes on the desktop, so a click on another window must leave its bubble
    // open.
    BubbleWindow offscreen;
    offscreen.bubble.showAt ({ 100, 100, 20, 20 }, aboutText());

    BubbleWindow window;
    window.addToDesktop (0);
    window.setVisible (true);
    waitMs (50);
    clickOn (window, { 10.0f, 10.0f });
    waitMs (200);
    EXPECT_TRUE (offscreen.bubble.isVisible());
}
