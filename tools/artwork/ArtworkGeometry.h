#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{
// The bounds of the circle of the given radius around centre.
inline juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f };
}
} // namespace artwork
