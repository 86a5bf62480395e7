#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The shape and fill that the message box and the alert window share.
namespace quor
{
// The outline of a rectangle whose corners are quarter circles of the given
// radius, traced clockwise from the top edge (the box and alert shapes).
juce::Path roundedBoxOutline (float width, float height, float cornerRadius);

// A vertical gradient from a colour at the top to it darkened by 0.2 at the bottom.
juce::ColourGradient topLitGradient (juce::Colour top, float height);
} // namespace quor
