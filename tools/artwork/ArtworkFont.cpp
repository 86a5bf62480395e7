#include "ArtworkFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace artwork
{
namespace
{
// JUCE's Linux typeface dereferences a face that FreeType refused, so the data
// is checked with FreeType itself before JUCE sees it.
bool isReadableFont (const juce::MemoryBlock& data)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const auto opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data.getData()),
                                            (FT_Long) data.getSize(), 0, &face) == 0;
    const auto usable = opened && face->num_charmaps > 0 && face->family_name != nullptr;
    if (opened)
        FT_Done_Face (face);
    FT_Done_FreeType (library);
    return usable;
}
} // namespace

ArtworkFont::ArtworkFont (const juce::File& trueTypeFile)
{
    if (trueTypeFile.loadFileAsData (fileData) && isReadableFont (fileData))
        typeface = juce::Typeface::createSystemTypefaceFor (fileData.getData(), fileData.getSize());
}

juce::Font ArtworkFont::withHeight (float height, float letterSpacing) const
{
    jassert (isValid());
    return juce::Font (typeface).withHeight (height).withExtraKerningFactor (letterSpacing);
}
} // namespace artwork
