#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fontaudio
{
// Holds the icon typeface. Share it through SharedIconHelper: the typeface is made
// on first use and released with its last holder.
class IconHelper
{
public:
    IconHelper();

    // A font of this height whose typeface carries the icon glyphs.
    juce::Font getFont (float height) const;
    juce::Typeface::Ptr getTypeface() const { return typeface; }

private:
    juce::Typeface::Ptr typeface;
};

using SharedIconHelper = juce::SharedResourcePointer<IconHelper>;
} // namespace fontaudio
