#pragma once

#include "libraries/ui/Overlay.h"

namespace quor
{
// An overlay that darkens what lies under it with black at the given opacity.
class DimmerOverlay : public Overlay
{
public:
    explicit DimmerOverlay (float opacity = 0.5f);

    // Clamped to 0..1 when drawn; a value that is not a number draws nothing.
    void setOpacity (float newOpacity);
    float getOpacity() const noexcept { return opacity; }
    juce::uint8 getAlpha() const noexcept;

    void paint (juce::Graphics&) override;

private:
    float opacity;
};
} // namespace quor
