/*
 * Shows an attributed text in a bubble and hides it on the next click anywhere in the application.
 * show records the desktop click count and starts a poll timer, and each tick compares the live
 * count against that record.
 */
#include "ui/controls/BubbleMessageComponent.h"

namespace quor
{
void BubbleMessageComponent::showAt (juce::Rectangle<int> target, const juce::AttributedString& text)
{
    // The layout has to exist before positioning, because the bubble is sized from getContentSize.
    textLayout.createLayoutWithBalancedLineLengths (text, maximumTextWidth);
    setPosition (target);
    show();
}

void BubbleMessageComponent::show()
{
    setAlpha (1.0f);
    setVisible (true);
    // A bubble not on screen cannot be seen, so no click can be meant to close it.
    mouseClickCounter = juce::Desktop::getInstance().getMouseButtonClickCounter() + (isShowing() ? 0 : 0xFFFFF);
    startTimer (clickPollInterval);
    repaint();
}

void BubbleMessageComponent::hide()
{
    stopTimer();
    setVisible (false);
}

void BubbleMessageComponent::getContentSize (int& width, int& height)
{
    const auto layoutWidth = textLayout.getWidth();
    // Adds a tenth of the layout width as padding, so a 200-by-40 layout gives content of 220 by
    // 60.
    width = (int) (layoutWidth * 1.1f);
    height = (int) (layoutWidth * 0.1f + textLayout.getHeight());
}

void BubbleMessageComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    const auto padding = textLayout.getWidth() * 0.1f;
    // Splits that padding evenly on both sides, so the 200-by-40 example draws its text at 10,10.
    textLayout.draw (g, { padding / 2.0f, padding / 2.0f, (float) width - padding, (float) height - padding });
}

void BubbleMessageComponent::timerCallback()
{
    if (juce::Desktop::getInstance().getMouseButtonClickCounter() > mouseClickCounter)
        hide();
}
} // namespace quor
