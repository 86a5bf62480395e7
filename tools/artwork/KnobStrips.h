#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{
// Knob film strips: square frames stacked top to bottom, frame 0 at the
// minimum and the last frame at the maximum of a 300 degree travel.
namespace knobStrip
{
inline constexpr int frameSize = 256;
inline constexpr int frameCount = 63;
inline constexpr float startAngle = -150.0f * juce::MathConstants<float>::pi / 180.0f;
inline constexpr float endAngle = 150.0f * juce::MathConstants<float>::pi / 180.0f;

// Angle of the pointer in a frame, in radians clockwise from twelve o'clock.
float angleOfFrame (int frame);
} // namespace knobStrip

enum class KnobKind
{
    general,    // every knob without a "knobType"
    carrier,    // operator output levels
    modulation  // modulation-matrix amounts
};

juce::Image drawKnobStrip (KnobKind kind);
} // namespace artwork
