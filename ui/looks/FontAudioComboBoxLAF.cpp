/*
 * Turns the waveform combo's items into icon glyphs: each WaveShape maps to one glyph code point
 * whose text is the item, and waveformName maps such text back to the shape's name. Both the combo
 * and its menu use the icon font. Menu items are measured and drawn as the glyph in a narrow
 * column followed by the name in the ordinary font. Separators and any text that is not exactly
 * one waveform glyph fall back to plain drawing.
 */
#include "ui/looks/FontAudioComboBoxLAF.h"

#include "ui/looks/IconGlyphs.h"

static juce::juce_wchar glyphOf (WaveShape shape)
{
    switch (shape)
    {
        case WaveShape::sine: return fontaudio::glyphs::sine;
        case WaveShape::triangle: return fontaudio::glyphs::triangle;
        case WaveShape::saw: return fontaudio::glyphs::saw;
        case WaveShape::square: return fontaudio::glyphs::square;
        case WaveShape::noise: return fontaudio::glyphs::noise;
    }
    // Reached only for a value none of the cases names.
    return 0;
}

juce::String FontAudioComboBoxLAF::itemText (WaveShape shape)
{
    return fontaudio::glyphText (glyphOf (shape));
}

juce::String FontAudioComboBoxLAF::waveformName (const juce::String& text)
{
    // A linear search comparing whole strings, so text holding anything besides the single glyph
    // yields an empty name.
    for (const auto shape : waveShapes)
        if (text == itemText (shape))
            return waveShapeName (shape);
    return {};
}

juce::Font FontAudioComboBoxLAF::getComboBoxFont (juce::ComboBox&)
{
    // The closed box shows the glyph at a fixed 20, not multiplied by scale, while the menu font
    // below follows scale.
    return icons->getFont (itemFontHeight);
}

juce::Font FontAudioComboBoxLAF::getPopupMenuFont()
{
    return icons->getFont (itemFontHeight * scale);
}

void FontAudioComboBoxLAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                      int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    const auto name = waveformName (text);
    // Named items are widened to the name's width in the text font plus 80 × scale for the glyph
    // column and margins; at scale 1 a 40-pixel name asks for 120.
    if (! isSeparator && name.isNotEmpty())
        idealWidth = juce::roundToInt (juce::Font (itemFontHeight * scale).getStringWidthFloat (name)) + (int) (80.0f * scale);
}

void FontAudioComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String& shortcutKeyText,
                                              const juce::Drawable* icon, const juce::Colour* itemTextColour)
{
    if (isSeparator)
    {
        juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                                 shortcutKeyText, icon, itemTextColour);
        return;
    }

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (area);
    }
    g.setColour (findColour (isHighlighted ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId));

    // Margins of 10 pixels on each side; the glyph column takes 35 × scale but never more than the
    // free width, and the name gets the rest.
    const auto freeWidth = juce::jmax (area.getWidth() - 20, 0);
    const auto x = area.getX() + 10, y = area.getY(), h = area.getHeight();
    const auto name = waveformName (text);
    const juce::Font textFont (itemFontHeight * scale);
    // Text that names no waveform is drawn whole in the ordinary font, with no glyph column.
    if (name.isEmpty())
    {
        g.setFont (textFont);
        g.drawText (text, x, y, freeWidth, h, juce::Justification::centredLeft, true);
        return;
    }

    const auto glyphColumn = juce::jmin (freeWidth, (int) (35.0f * scale));
    g.setFont (icons->getFont (itemFontHeight * scale));
    g.drawText (text, x, y, glyphColumn, h, juce::Justification::centredLeft, true);
    g.setFont (textFont);
    g.drawText (name, x + glyphColumn, y, freeWidth - glyphColumn, h, juce::Justification::centredLeft, true);
}
