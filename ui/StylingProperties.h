#pragma once

// The properties that components carry for the look-and-feels to read as they
// draw them, and the values they take: each name is written here once, so that
// a misspelt one does not build.
namespace StylingProperties
{
// A knob's film strip: carrierKnob or modulatorKnob; any other knob has none.
inline constexpr const char* knobType = "knobType";
inline constexpr const char* carrierKnob = "carrier";
inline constexpr const char* modulatorKnob = "mod";

// A button's text height, as a factor of the look's (default 1).
inline constexpr const char* fontScale = "fontScale";
// A button whose text is icon glyphs, drawn in the icon typeface.
inline constexpr const char* fontAudio = "fontAudio";
// A preset-bar button: its own rounded background, clear while idle.
inline constexpr const char* presetButton = "presetButton";
// A preset-bar button's corner radius in design pixels, or as a share of its height.
inline constexpr const char* cornerRadius = "cornerRadius";
inline constexpr const char* cornerRadiusRatio = "cornerRadiusRatio";

// A combo box's arrow size in design pixels.
inline constexpr const char* arrowSize = "arrowSize";
// A combo box drawn with square corners.
inline constexpr const char* squareCombo = "squareCombo";

// The corners of a category browser button that are rounded.
inline constexpr const char* roundTL = "roundTL";
inline constexpr const char* roundTR = "roundTR";
inline constexpr const char* roundBL = "roundBL";
inline constexpr const char* roundBR = "roundBR";
} // namespace StylingProperties
