/*
 * Loads each embedded interface typeface from binary data on its first request and returns that
 * same pointer on every later call; typefaceFor chooses between the two by the font's bold flag.
 */
#include "ui/looks/InterfaceFonts.h"

#include "resources/BinaryData.h"

namespace InterfaceFonts
{
juce::Typeface::Ptr latoRegular()
{
    // A function-local static is initialised once, on the first call, even when threads race;
    // later calls skip the load.
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::Lato_ttf, (size_t) BinaryData::Lato_ttfSize);
    return typeface;
}

juce::Typeface::Ptr latoBold()
{
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::LatoBold_ttf, (size_t) BinaryData::LatoBold_ttfSize);
    return typeface;
}

juce::Typeface::Ptr typefaceFor (const juce::Font& font)
{
    return font.isBold() ? latoBold() : latoRegular();
}
} // namespace InterfaceFonts
