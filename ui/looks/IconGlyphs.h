#pragma once

#include <juce_graphics/juce_graphics.h>

// The icon typeface's code points that the interface draws, and their shapes.
namespace fontaudio
{
namespace glyphs
{
inline constexpr juce::juce_wchar noise = 0xF159;
inline constexpr juce::juce_wchar saw = 0xF15A;
inline constexpr juce::juce_wchar sine = 0xF15D;
inline constexpr juce::juce_wchar square = 0xF15E;
inline constexpr juce::juce_wchar triangle = 0xF15F;
inline constexpr juce::juce_wchar open = 0xF164;
inline constexpr juce::juce_wchar dice = 0xF174;
inline constexpr juce::juce_wchar save = 0xF17D;

inline constexpr juce::juce_wchar all[] { noise, saw, sine, square, triangle, open, dice, save };
} // namespace glyphs

// The text of one glyph, as a component or combo item carries it.
inline juce::String glyphText (juce::juce_wchar codePoint) { return juce::String::charToString (codePoint); }

// Every glyph occupies an advance of 1 (the font height) with its baseline at y = 0
// and the em box from y = -glyphAscent to 1 - glyphAscent.
inline constexpr float glyphAscent = 0.85f;

// The outline of a glyph in those units; empty for a code point without a shape.
juce::Path glyphOutline (juce::juce_wchar codePoint);
} // namespace fontaudio
