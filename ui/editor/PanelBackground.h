#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// The panel picture behind the editor's controls: black, then the picture
// stretched to the window width and 1.013026 times its height. A copy at the
// physical pixel size the context draws at spares resampling the picture on
// every paint; it is made again when the window size, the context's scale or
// the picture changes. Where it would exceed maxCopyBytes, none is kept and
// the picture is drawn straight.
class PanelBackground
{
public:
    static constexpr std::size_t maxCopyBytes = std::size_t { 64 } << 20;

    void paint (juce::Graphics&, const juce::Image& panel, int width, int height);

    // The picture drawn straight, as the copy holds it.
    static void paintDirectly (juce::Graphics&, const juce::Image& panel, int width, int height);

    // The copy's size in physical pixels; empty while the picture is drawn straight.
    juce::Rectangle<int> copyBounds() const noexcept { return copy.getBounds(); }

private:
    juce::Image copy, copiedPanel;
    int copiedWidth = 0, copiedHeight = 0;
};
