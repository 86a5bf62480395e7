#pragma once

#include "engine/voice/WaveShape.h"
#include "ui/looks/CustomLAF.h"

// The operator waveform combos: items are icon glyphs, listed with their names.
class FontAudioComboBoxLAF : public CustomLAF
{
public:
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* itemTextColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    // A waveform's item: its glyph.
    static juce::String itemText (WaveShape shape);

    // "Sine", "Triangle", "Saw", "Square" or "Noise" for an item that is exactly
    // that waveform's glyph; empty for any other text.
    static juce::String waveformName (const juce::String& itemText);

private:
    static constexpr float itemFontHeight = 20.0f;
};
