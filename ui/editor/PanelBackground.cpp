/*
 * Paints the panel picture behind the editor, either straight onto the context or through a cached
 * copy measured in physical pixels. paint works out the context's physical size and uses
 * paintDirectly when that size is empty or the copy would exceed maxCopyBytes. Otherwise it
 * redraws the copy through paintDirectly only when the physical size, logical size or picture
 * differ from what it last recorded, then draws the copy back onto the context.
 */
#include "ui/editor/PanelBackground.h"

#include "ui/editor/EditorDesign.h"
#include "ui/Palette.h"

void PanelBackground::paintDirectly (juce::Graphics& g, const juce::Image& panel, int width, int height)
{
    g.fillAll (Palette::behindPanel);
    if (! panel.isValid())
        return;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (panel, { 0.0f, 0.0f, (float) width, EditorDesign::backgroundHeightRatio * (float) height },
                 juce::RectanglePlacement::stretchToFit);
}

void PanelBackground::paint (juce::Graphics& g, const juce::Image& panel, int width, int height)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto physicalWidth = juce::roundToInt ((float) width * scale), physicalHeight = juce::roundToInt ((float) height * scale);
    // Four bytes per ARGB pixel, and negative sizes count as zero; at 2000 by 1300 physical pixels
    // that is 10,400,000 bytes, far below the 64 MiB limit.
    const auto bytes = (std::size_t) juce::jmax (physicalWidth, 0) * (std::size_t) juce::jmax (physicalHeight, 0) * 4u;
    if (physicalWidth <= 0 || physicalHeight <= 0 || bytes > maxCopyBytes)
    {
        // Dropping the copy frees its memory and leaves copyBounds empty while the picture is
        // drawn straight.
        copy = {};
        copiedPanel = {};
        paintDirectly (g, panel, width, height);
        return;
    }

    // The ratios are the rounded physical sizes over the logical ones, so the copy covers the
    // whole logical area exactly even where rounding moved them off the raw scale.
    const auto toCopy = juce::AffineTransform::scale ((float) physicalWidth / (float) width, (float) physicalHeight / (float) height);
    if (copy.getWidth() != physicalWidth || copy.getHeight() != physicalHeight || copiedWidth != width || copiedHeight != height
        || copiedPanel != panel)
    {
        copy = juce::Image (juce::Image::ARGB, physicalWidth, physicalHeight, false);
        juce::Graphics copyContext (copy);
        copyContext.addTransform (toCopy);
        paintDirectly (copyContext, panel, width, height);
        copiedPanel = panel;
        copiedWidth = width;
        copiedHeight = height;
    }
    // One copy pixel to each physical pixel: a plain blit.
    g.drawImageTransformed (copy, toCopy.inverted());
}
