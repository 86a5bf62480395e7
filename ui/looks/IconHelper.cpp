/*
 * Builds the icon typeface in memory from the outlines that glyphOutline returns, one glyph per
 * code point in glyphs::all, and hands out fonts of any height that use it.
 */
#include "ui/looks/IconHelper.h"

#include "ui/looks/IconGlyphs.h"

namespace fontaudio
{
namespace
{
juce::Typeface::Ptr makeIconTypeface()
{
    auto typeface = new juce::CustomTypeface();
    typeface->setCharacteristics ("Kelvra Icons", "Regular", glyphAscent, ' ');
    // Each glyph advances by 1.0, the font height, in the same units glyphOutline draws in.
    for (const auto codePoint : glyphs::all)
        typeface->addGlyph (codePoint, glyphOutline (codePoint), 1.0f);
    return juce::Typeface::Ptr (typeface);
}
} // namespace

IconHelper::IconHelper() : typeface (makeIconTypeface()) {}

juce::Font IconHelper::getFont (float height) const
{
    return juce::Font (typeface).withHeight (height);
}
} // namespace fontaudio
