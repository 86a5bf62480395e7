/*
 * Builds the rounded box outline and the top-lit fill that the message box and alert shapes share;
 * both are plain functions of size and colour, with no state.
 */
#include "ui/controls/BoxShape.h"

namespace quor
{
juce::Path roundedBoxOutline (float w, float h, float r)
{
    // Each arc continues the sub-path from the line before it.
    constexpr auto pi = juce::MathConstants<float>::pi;
    juce::Path path;
    // Straight edges stop 2r short of each corner, and each arc begins r in. With w 100 and r 10
    // the top edge ends at x 80, and the arc's joining line closes the gap to x 90.
    path.startNewSubPath (2.0f * r, 0.0f);
    path.lineTo (w - 2.0f * r, 0.0f);
    path.addCentredArc (w - r, r, r, r, 0.0f, 0.0f, pi * 0.5f);
    path.lineTo (w, h - 2.0f * r);
    path.addCentredArc (w - r, h - r, r, r, 0.0f, pi * 0.5f, pi);
    path.lineTo (2.0f * r, h);
    path.addCentredArc (r, h - r, r, r, 0.0f, pi, pi * 1.5f);
    path.lineTo (0.0f, 2.0f * r);
    path.addCentredArc (r, r, r, r, 0.0f, pi * 1.5f, pi * 2.0f);
    path.closeSubPath();
    return path;
}

juce::ColourGradient topLitGradient (juce::Colour top, float height)
{
    return juce::ColourGradient (top, 0.0f, 0.0f, top.darker (0.2f), 0.0f, height, false);
}
} // namespace quor
