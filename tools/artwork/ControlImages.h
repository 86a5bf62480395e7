#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{
// Fader cap of the linear sliders, 256 x 256.
juce::Image drawSliderThumb();

// Tab markers, 46 x 34, drawn into the free right part of an operator tab:
// a filled accent dot for an operator that reaches the output, a ring for one
// that only modulates.
juce::Image drawCarrierMarker();
juce::Image drawModulatorMarker();
} // namespace artwork
