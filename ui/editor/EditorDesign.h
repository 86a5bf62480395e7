#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's geometry on its 1555 x 998 design canvas.
namespace EditorDesign
{
inline constexpr float width = 1555.0f, height = 998.0f;

struct Rect
{
    float x, y, w, h;
};

// A design rectangle scaled to a window of this size.
inline juce::Rectangle<float> scaled (Rect r, float windowWidth, float windowHeight)
{
    return { r.x / width * windowWidth, r.y / height * windowHeight, r.w / width * windowWidth, r.h / height * windowHeight };
}

inline juce::Rectangle<int> snapped (Rect r, float windowWidth, float windowHeight)
{
    return scaled (r, windowWidth, windowHeight).getSmallestIntegerContainer();
}

inline constexpr Rect keyboardArea { 20.0f, 855.0f, 1516.0f, 143.0f };
inline constexpr Rect logoButton { 44.8f, 36.9f, 53.6f, 53.6f };
inline constexpr Rect randomiseButton { 486.0f, 34.45f, 61.0f, 60.0f };
inline constexpr Rect masterKnob { 1441.0f, 27.0f, 78.0f, 78.0f };
inline constexpr Rect chorusMixKnob { 253.0f, 707.1f, 86.0f, 86.0f };
inline constexpr Rect chorusTypeBox { 71.0f, 730.0f, 137.0f, 40.0f };
inline constexpr Rect reverbMixKnob { 620.0f, 707.1f, 86.0f, 86.0f };
inline constexpr Rect reverbSizeKnob { 453.0f, 707.1f, 86.0f, 86.0f };
inline constexpr Rect glideKnob { 1114.6f, 707.1f, 86.0f, 86.0f };
inline constexpr Rect driftKnob { 1326.7f, 707.1f, 86.0f, 86.0f };
inline constexpr Rect modeBox { 851.4f, 730.0f, 190.4f, 40.0f };
inline constexpr Rect operatorCaption { 1354.475f, 183.87f, 152.35f, 24.86f };
inline constexpr Rect envelopeView { 1224.9f, 437.0f, 222.3f, 129.9f };
inline constexpr Rect presetAreaA { 571.05f, 34.0f, 469.0f, 61.9f };
inline constexpr Rect presetAreaB { 1064.35f, 33.45f, 126.0f, 61.9f };

// The operator page's controls: ratio, fine, gain, velocity (feedback on page 6),
// then the attack, decay, sustain and release sliders.
inline constexpr std::array<Rect, 8> pageControls {
    Rect { 846.0f, 221.4f, 86.0f, 138.6f },  Rect { 1026.1f, 221.4f, 86.0f, 138.6f },
    Rect { 1204.7f, 221.4f, 86.0f, 138.6f }, Rect { 1385.0f, 221.4f, 86.0f, 138.6f },
    Rect { 827.5f, 406.0f, 66.0f, 205.0f },  Rect { 907.5f, 406.0f, 66.0f, 205.0f },
    Rect { 987.5f, 406.0f, 66.0f, 205.0f },  Rect { 1067.5f, 406.0f, 66.0f, 205.0f },
};

inline constexpr int velocityControl = 3, firstEnvelopeControl = 4;

// Whether operator index n (0 to 5) has page control k: operator 6 has no velocity.
inline constexpr bool hasPageControl (int n, int k)
{
    return ! (n == 5 && k == velocityControl);
}

inline constexpr std::array<float, 6> shapeBoxX { 159.0f, 262.4f, 361.6f, 463.8f, 565.9f, 667.5f };
inline constexpr float shapeBoxY = 580.1f, shapeBoxW = 64.5f, shapeBoxH = 30.7f;

// The operator tab row: the buttons, the selected-tab highlight and the markers
// each have their own columns.
inline constexpr float tabY = 138.0f, tabH = 31.5f;
struct Column
{
    float x, w;
};
inline constexpr std::array<Column, 6> tabButtons { Column { 1205.5f, 45.0f }, { 1251.5f, 43.0f }, { 1295.0f, 43.0f },
                                                    { 1338.0f, 40.5f }, { 1380.5f, 45.0f }, { 1425.5f, 45.0f } };
inline constexpr std::array<Column, 6> tabHighlights { Column { 1205.5f, 45.0f }, { 1250.5f, 44.0f }, { 1295.0f, 43.0f },
                                                       { 1338.0f, 42.5f }, { 1380.5f, 45.0f }, { 1425.5f, 45.0f } };
inline constexpr std::array<Column, 6> tabMarkers { Column { 1205.5f, 45.0f }, { 1250.5f, 44.0f }, { 1295.0f, 43.0f },
                                                    { 1340.0f, 42.5f }, { 1380.5f, 45.0f }, { 1425.5f, 45.0f } };

inline constexpr Rect tabRect (Column column) { return { column.x, tabY, column.w, tabH }; }

// The matrix knob of cell (column c, row r).
inline constexpr Rect matrixCell (int c, int r)
{
    return { 170.0f + 101.4f * (float) c, 518.0f - 59.8f * (float) r, 42.0f, 42.0f };
}

// Window size at which the layout was drawn; the key width follows the window
// width relative to it.
inline constexpr float referenceWidth = 1036.6666f, referenceHeight = 665.3333f;
inline constexpr float keyWidthAtReference = 25.0f;
inline constexpr float backgroundHeightRatio = 1.013026f;
} // namespace EditorDesign
