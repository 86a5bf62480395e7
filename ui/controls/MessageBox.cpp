/*
 * Tracks a box's visibility in a shared overlay, and lays out and paints the box.
 * OverlayController keeps one flag, so each box adds at most one show to the overlay and takes
 * back only what it added, including when it is destroyed. MessageBox adds content and buttons to
 * itself as they are given. On each resize it places them by ratios of its own size, and it paints
 * a rounded outline with a gradient fill.
 */
#include "ui/controls/MessageBox.h"

#include "ui/controls/BoxShape.h"
#include "libraries/ui/Overlay.h"

namespace quor
{
OverlayController::~OverlayController()
{
    updateOverlay (false);
}

void OverlayController::updateOverlay (bool visible)
{
    // Skipping an unchanged state keeps repeated visibility changes from showing or hiding the
    // overlay twice for one box; with no overlay, nothing is counted.
    if (overlay == nullptr || visible == countedInOverlay)
        return;

    countedInOverlay = visible;
    visible ? overlay->show() : overlay->hide();
}

MessageBox::~MessageBox()
{
    setLookAndFeel (nullptr);
    // Last first, as they were added.
    while (! buttons.isEmpty())
        buttons.removeLast();
    while (! contentComponents.isEmpty())
        contentComponents.removeLast();
}

void MessageBox::addComponent (juce::Component* component, juce::Rectangle<float> relativeBounds)
{
    contentComponents.add (component);
    // Rectangles stay index-aligned with components, so a null component still takes a slot and is
    // only skipped in layout.
    contentRectangles.add (relativeBounds);
    if (component != nullptr)
        addAndMakeVisible (component);
}

void MessageBox::addButton (juce::Component* button)
{
    buttons.add (button);
    if (button != nullptr)
        addAndMakeVisible (button);
}

void MessageBox::visibilityChanged()
{
    updateOverlay (isVisible());
}

void MessageBox::resized()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto my = (int) (H * marginYRatio), mx = (int) (W * marginXRatio);
    const auto innerHeight = (float) juce::jmax (getHeight() - 2 * my, 0);
    const auto innerWidth = (float) juce::jmax (getWidth() - 2 * mx, 0);
    // For a 400-by-200 box, the margins are 20 and the inner area is 360 by 160. The content
    // height is 124 minus half of the 20-pixel gap, which gives 114.
    const auto contentHeight = (1.0f - buttonRatio) * innerHeight - H * gapRatio * 0.5f;

    for (int i = 0; i < contentComponents.size(); ++i)
    {
        auto* component = contentComponents[i];
        if (component == nullptr)
            continue;
        const auto r = contentRectangles[i];
        component->setBounds (mx + (int) (r.getX() * innerWidth), my + (int) (contentHeight * r.getY()),
                              (int) (innerWidth * r.getWidth()), (int) (contentHeight * r.getHeight()));
    }

    const auto count = buttons.size();
    if (count == 0)
        return;

    const auto spacing = H * buttonSpacingRatio;
    const auto buttonWidth = (innerWidth - spacing * (float) (count - 1)) / (float) count;
    // Same example: a spacing of 40 gives two 160-wide buttons. The row starts 134 below the top
    // margin and is 26 high, so it ends 20 above the bottom.
    const auto rowTop = (int) ((1.0f - buttonRatio) * innerHeight + H * gapRatio * 0.5f);
    const auto buttonHeight = juce::jmax ((int) innerHeight - rowTop, 0);
    auto x = mx;
    for (auto* button : buttons)
    {
        if (button != nullptr)
            button->setBounds (x, my + rowTop, (int) buttonWidth, buttonHeight);
        // Null buttons still advance x, so the remaining buttons keep their slots.
        x += (int) (spacing + buttonWidth);
    }
}

void MessageBox::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    g.setGradientFill (topLitGradient (findColour (juce::ResizableWindow::backgroundColourId), H));
    g.fillPath (roundedBoxOutline (W, H, H * cornerRatio * 0.5f));
}
} // namespace quor
