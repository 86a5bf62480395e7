/*
 * Darkens with black whose alpha is recomputed from the opacity at each paint.
 */
#include "libraries/ui/DimmerOverlay.h"

#include <cmath>

namespace quor
{
DimmerOverlay::DimmerOverlay (float initialOpacity) : opacity (initialOpacity)
{
}

void DimmerOverlay::setOpacity (float newOpacity)
{
    // Stored unclamped; getAlpha does the clamping.
    opacity = newOpacity;
    repaint();
}

juce::uint8 DimmerOverlay::getAlpha() const noexcept
{
    if (std::isnan (opacity))
        return 0;
    // For example, 0.5 gives 127.5, rounded to 128, and 1.7 is clamped to 255.
    return static_cast<juce::uint8> (juce::roundToInt (juce::jlimit (0.0f, 1.0f, opacity) * 255.0f));
}

void DimmerOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (getAlpha()));
}
} // namespace quor
