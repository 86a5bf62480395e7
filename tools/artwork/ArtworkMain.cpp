// Draws the editor's images and writes them as PNG files:
//   KelvraArtwork <output folder> <Lato TrueType file>
// The output depends only on this code and the font file.

#include "ArtworkFont.h"
#include "ControlImages.h"
#include "KnobStrips.h"
#include "Logos.h"
#include "PanelBackground.h"

#include <functional>
#include <iostream>

namespace
{
// Returns true only if the stream opened, the PNG encoder accepted the image and the flushed
// stream still reports no error.
bool writePng (const juce::Image& image, const juce::File& file)
{
    // Deleting first matters because a JUCE FileOutputStream opened on an existing file writes at
    // its end, which would leave the old bytes in front of the new PNG.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;

    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, out))
        return false;

    // Buffered bytes may only fail on flush, so the status is read after flushing.
    out.flush();
    return out.getStatus().wasOk();
}
} // namespace

int main (int argc, char* argv[])
{
    // Exit code 2 means wrong usage and 1 means any later failure.
    if (argc != 3)
    {
        std::cerr << "usage: KelvraArtwork <output folder> <Lato TrueType file>\n";
        return 2;
    }

    // getChildFile resolves a relative argument against the working directory and keeps an
    // absolute one as given.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const artwork::ArtworkFont font (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    // The font is checked before the folder is created, so a bad font path leaves no new folder
    // behind.
    if (! font.isValid())
    {
        std::cerr << "KelvraArtwork: cannot read the font " << argv[2] << "\n";
        return 1;
    }
    if (! folder.createDirectory())
    {
        std::cerr << "KelvraArtwork: cannot create " << argv[1] << "\n";
        return 1;
    }

    // Each entry pairs a file name with a drawing lambda, so an image is only drawn when the loop
    // reaches it and written before the next is drawn. The lambdas that need the font capture it
    // by reference, and it outlives the array.
    const std::pair<const char*, std::function<juce::Image()>> images[] {
        { "QuorLogo.png", [&] { return artwork::drawQuorLogo (font); } },
        { "Quorlane.png", [] { return artwork::drawQuorlaneLogo(); } },
        { "Background.png", [&] { return artwork::drawPanelBackground (font); } },
        { "Knob.png", [] { return artwork::drawKnobStrip (artwork::KnobKind::general); } },
        { "KnobModCarrier.png", [] { return artwork::drawKnobStrip (artwork::KnobKind::carrier); } },
        { "KnobModMod.png", [] { return artwork::drawKnobStrip (artwork::KnobKind::modulation); } },
        { "SliderThumb.png", [] { return artwork::drawSliderThumb(); } },
        { "ModButtonCarrier.png", [] { return artwork::drawCarrierMarker(); } },
        { "ModButtonOverlay.png", [] { return artwork::drawModulatorMarker(); } },
    };

    // The loop stops at the first failed write, and files written before it stay on disk.
    for (const auto& [name, draw] : images)
    {
        const auto file = folder.getChildFile (name);
        if (! writePng (draw(), file))
        {
            std::cerr << "KelvraArtwork: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
