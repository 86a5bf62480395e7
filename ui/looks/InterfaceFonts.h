#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded interface typefaces, created once per process and kept until exit.
namespace InterfaceFonts
{
juce::Typeface::Ptr latoRegular();
juce::Typeface::Ptr latoBold();

// Lato Bold for fonts of a bold style, Lato Regular for all others.
juce::Typeface::Ptr typefaceFor (const juce::Font& font);
} // namespace InterfaceFonts
