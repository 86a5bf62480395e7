/*
 * Stores the attributed text and repaints so the next paint draws it.
 */
#include "libraries/ui/AttributedLabel.h"

namespace quor
{
void AttributedLabel::setText (juce::AttributedString newText)
{
    text = std::move (newText);
    repaint();
}
} // namespace quor
