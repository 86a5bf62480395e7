#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor window's size: its default, the limits it may be resized within, and
// the size it opens at from what the properties file holds.
namespace WindowSize
{
inline constexpr int defaultWidth = 1036, defaultHeight = 665;
inline constexpr int minWidth = defaultWidth / 10, minHeight = defaultHeight / 10;
inline constexpr int maxWidth = defaultWidth * 10, maxHeight = defaultHeight * 10;
// The fixed aspect ratio, a single-precision value widened.
inline constexpr double aspectRatio = (double) ((float) defaultWidth / (float) defaultHeight);

inline bool withinLimits (int width, int height)
{
    return width >= minWidth && width <= maxWidth && height >= minHeight && height <= maxHeight;
}

// A stored size within the limits opens unchanged. A damaged one (not a number,
// not positive or out of range) opens at the nearest allowed size of the default
// aspect ratio, taken from whichever side is usable, else at the default size.
inline juce::Point<int> opening (int storedWidth, int storedHeight)
{
    if (withinLimits (storedWidth, storedHeight))
        return { storedWidth, storedHeight };

    if (storedWidth > 0)
    {
        const auto width = juce::jlimit (minWidth, maxWidth, storedWidth);
        return { width, juce::jlimit (minHeight, maxHeight, juce::roundToInt (width / aspectRatio)) };
    }
    if (storedHeight > 0)
    {
        const auto height = juce::jlimit (minHeight, maxHeight, storedHeight);
        return { juce::jlimit (minWidth, maxWidth, juce::roundToInt (height * aspectRatio)), height };
    }
    return { defaultWidth, defaultHeight };
}
} // namespace WindowSize
