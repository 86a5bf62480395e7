#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

// Where the editor's children belong, in design pixels of the 1555 x 998 canvas, and
// where that puts them in a window of any size: the tests' own copy of the layout's
// numbers, kept apart from the editor's.
namespace DesignCanvas
{
struct Rect
{
    float x, y, w, h;
};

// x and widths times W / 1555, y and heights times H / 998, in single precision, then
// the smallest integer rectangle that holds the result.
inline juce::Rectangle<int> inWindow (Rect r, int windowWidth, int windowHeight)
{
    const auto W = (float) windowWidth, H = (float) windowHeight;
    const auto left = r.x / 1555.0f * W, top = r.y / 998.0f * H;
    const auto right = left + r.w / 1555.0f * W, bottom = top + r.h / 998.0f * H;
    const auto l = (int) std::floor (left), t = (int) std::floor (top);
    return { l, t, (int) std::ceil (right) - l, (int) std::ceil (bottom) - t };
}

inline constexpr Rect keyboardArea { 20.0f, 855.0f, 1516.0f, 143.0f };
inline constexpr Rect logo { 44.8f, 36.9f, 53.6f, 53.6f };
inline constexpr Rect dice { 486.0f, 34.45f, 61.0f, 60.0f };
inline constexpr Rect master { 1441.0f, 27.0f, 78.0f, 78.0f };
inline constexpr Rect chorusMix { 253.0f, 707.1f, 86.0f, 86.0f };
inline constexpr Rect chorusType { 71.0f, 730.0f, 137.0f, 40.0f };
inline constexpr Rect reverbMix { 620.0f, 707.1f, 86.0f, 86.0f };
inline constexpr Rect reverbSize { 453.0f, 707.1f, 86.0f, 86.0f };
inline constexpr Rect glide { 1114.6f, 707.1f, 86.0f, 86.0f };
inline constexpr Rect drift { 1326.7f, 707.1f, 86.0f, 86.0f };
inline constexpr Rect mode { 851.4f, 730.0f, 190.4f, 40.0f };
inline constexpr Rect caption { 1354.475f, 183.87f, 152.35f, 24.86f };
inline constexpr Rect envelopeView { 1224.9f, 437.0f, 222.3f, 129.9f };
inline constexpr Rect presetSteps { 571.05f, 34.0f, 469.0f, 61.9f };   // previous, preset box, next
inline constexpr Rect presetFiles { 1064.35f, 33.45f, 126.0f, 61.9f }; // save, open

// An operator page: ratio, fine, gain and velocity (feedback on page 6) knobs, then
// the attack, decay, sustain and release sliders.
inline constexpr std::array<Rect, 8> page {
    Rect { 846.0f, 221.4f, 86.0f, 138.6f },  Rect { 1026.1f, 221.4f, 86.0f, 138.6f },
    Rect { 1204.7f, 221.4f, 86.0f, 138.6f }, Rect { 1385.0f, 221.4f, 86.0f, 138.6f },
    Rect { 827.5f, 406.0f, 66.0f, 205.0f },  Rect { 907.5f, 406.0f, 66.0f, 205.0f },
    Rect { 987.5f, 406.0f, 66.0f, 205.0f },  Rect { 1067.5f, 406.0f, 66.0f, 205.0f },
};

// Operator n's (1 to 6) wave shape box and page tab.
inline Rect shapeBox (int n)
{
    constexpr float x[] { 159.0f, 262.4f, 361.6f, 463.8f, 565.9f, 667.5f };
    return { x[n - 1], 580.1f, 64.5f, 30.7f };
}

inline Rect tab (int n)
{
    constexpr float x[] { 1205.5f, 1251.5f, 1295.0f, 1338.0f, 1380.5f, 1425.5f };
    constexpr float w[] { 45.0f, 43.0f, 43.0f, 40.5f, 45.0f, 45.0f };
    return { x[n - 1], 138.0f, w[n - 1], 31.5f };
}

// The routing diagram's knob of column c (operator c + 1's output) and row r
// (0: the audio output, r >= 1: operator r), for r <= c.
inline Rect cell (int c, int r)
{
    return { 170.0f + 101.4f * (float) c, 518.0f - 59.8f * (float) r, 42.0f, 42.0f };
}
} // namespace DesignCanvas
