#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours of the generated artwork: the look-and-feel's palette and the
// shades derived from it for panels, wells and knob bodies.
namespace artwork::palette
{
inline const juce::Colour accent { 0xffcf5c36 };
inline const juce::Colour text { 0xffcececc };
inline const juce::Colour panel { 0xff2d363e };

inline const juce::Colour well { 0xff1c2228 };  // recess behind a control
inline const juce::Colour track { 0xff1a2026 }; // unlit part of a knob's travel
} // namespace artwork::palette
