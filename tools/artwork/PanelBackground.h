#pragma once

#include "ArtworkFont.h"

namespace artwork
{
// The editor's panel, 3077 x 2000: sections, wells behind the transparent
// controls, slider grooves, the nodes of the routing diagram and every label.
// It is drawn in the editor's design coordinates (1555 x 998); the editor
// stretches the picture to 1.013026 times its height, so its lowest rows
// fall outside the window.
juce::Image drawPanelBackground (const ArtworkFont& font);
} // namespace artwork
