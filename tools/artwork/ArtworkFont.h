#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{
// The Lato typeface read from a TrueType file, so that the text in the images
// never depends on the fonts installed on the machine that draws them.
class ArtworkFont
{
public:
    // Loads the file; isValid() tells whether it held a font.
    explicit ArtworkFont (const juce::File& trueTypeFile);

    bool isValid() const { return typeface != nullptr; }

    // The font at the given height, with extra letter spacing as a share of the height.
    juce::Font withHeight (float height, float letterSpacing = 0.0f) const;

private:
    juce::MemoryBlock fileData;
    juce::Typeface::Ptr typeface;
};
} // namespace artwork
