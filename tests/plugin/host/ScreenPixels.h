#pragma once

#include <juce_graphics/juce_graphics.h>

// The screen's pixels in an area as a user sees them: read back from the X server,
// or from the Windows desktop (under Wine, its X server). A hosted editor draws
// into a native window of the plug-in's, which a snapshot of the host's
// components does not hold.
juce::Image screenPixels (juce::Rectangle<int> area);
