#include "ArtworkFont.h"

namespace artwork
{
ArtworkFont::ArtworkFont (const juce::File& trueTypeFile)
{
    if (trueTypeFile.loadFileAsData (fileData) && fileData.getSize() > 0)
        typeface = juce::Typeface::createSystemTypefaceFor (fileData.getData(), fileData.getSize());
}

juce::Font ArtworkFont::withHeight (float height, float letterSpacing) const
{
    jassert (isValid());
    return juce::Font (typeface).withHeight (height).withExtraKerningFactor (letterSpacing);
}
} // namespace artwork
