#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours of the look-and-feels, each defined once.
namespace Palette
{
inline const juce::Colour accent { 0xFFCF5C36 };        // value track, popup highlight, caret
inline const juce::Colour selection { 0x66CF5C36 };     // text selection: the accent at alpha 0x66
inline const juce::Colour text { 0xFFCECECC };          // every text, the combo arrow
inline const juce::Colour panel { 0xFF2D363E };         // bubble, popup menus, update box
inline const juce::Colour updateButtonOff { 0xFF3A444E };
inline const juce::Colour updateButtonOn { 0xFF4A5663 };
inline const juce::Colour hoverTint { 0x14FFFFFF };     // white over a hovered button
inline const juce::Colour pressTint { 0x26FFFFFF };     // white over a pressed button

// The base look-and-feel's scheme.
inline const juce::Colour windowBackground { 0xFF333030 };
inline const juce::Colour base { 0xFF4A4A4A };
} // namespace Palette
