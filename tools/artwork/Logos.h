#pragma once

#include "ArtworkFont.h"

namespace artwork
{
// The maker's mark: a Q whose tail cuts across its ring, on a dark tile.
// The 128 x 128 image is the bare tile; the 512 x 512 one adds the name.
juce::Image drawQuorlaneLogo();
juce::Image drawQuorLogo (const ArtworkFont& font);
} // namespace artwork
