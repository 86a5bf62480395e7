/*
 * Builds the icon glyphs' outlines as paths: each wave or symbol is laid out as a centre line in a
 * fixed box and then stroked into a filled outline with rounded joins and caps, so a glyph is a
 * shape to fill rather than a line to stroke. A few parts, such as the shutter and the die's pips,
 * are added as filled shapes instead. glyphOutline chooses the builder by code point. Coordinates
 * are in em units with y growing downward, so the box's top is −0.77.
 */
#include "ui/looks/IconGlyphs.h"

namespace fontaudio
{
namespace
{
// The drawing box: an em square centred in the em box, with a small margin.
constexpr float left = 0.08f, right = 0.92f;
// The box is 0.84 wide and 0.84 tall, and middle works out to −0.35.
constexpr float top = -0.77f, bottom = 0.07f;
constexpr float middle = (top + bottom) * 0.5f;
constexpr float lineWeight = 0.09f;

juce::Path stroked (const juce::Path& line, float weight = lineWeight)
{
    juce::Path outline;
    juce::PathStrokeType (weight, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, line);
    return outline;
}

juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path line;
    line.startNewSubPath (*points.begin());
    for (auto p = points.begin() + 1; p != points.end(); ++p)
        line.lineTo (*p);
    return line;
}

// Waves span the box's width at 70 % of its height.
constexpr float waveTop = middle - 0.3f, waveBottom = middle + 0.3f;

juce::Path sineWave()
{
    juce::Path line;
    constexpr int steps = 48;
    // Forty-nine points over one full period; subtracting the sine puts its crest at waveTop a
    // quarter of the way across and its trough at waveBottom at three quarters.
    for (int i = 0; i <= steps; ++i)
    {
        const auto t = (float) i / (float) steps;
        const juce::Point<float> p { left + t * (right - left),
                                     middle - 0.3f * std::sin (t * juce::MathConstants<float>::twoPi) };
        i == 0 ? line.startNewSubPath (p) : line.lineTo (p);
    }
    return stroked (line);
}

juce::Path triangleWave()
{
    const auto w = right - left;
    // One period starting and ending at middle, peaking at a quarter and dipping at three quarters
    // of the width, with straight lines between.
    return stroked (polyline ({ { left, middle }, { left + 0.25f * w, waveTop }, { left + 0.75f * w, waveBottom },
                                { right, middle } }));
}

juce::Path sawWave()
{
    const auto half = (left + right) * 0.5f;
    // Two ramps rising left to right, each ending in a vertical drop, one at the centre and one at
    // the right edge.
    return stroked (polyline ({ { left, waveBottom }, { half, waveTop }, { half, waveBottom }, { right, waveTop },
                                { right, waveBottom } }));
}

juce::Path squareWave()
{
    const auto w = right - left;
    // A high half then a low half, with vertical edges at the left, centre and right; it ends
    // rising at the right edge.
    return stroked (polyline ({ { left, waveBottom }, { left, waveTop }, { left + 0.5f * w, waveTop },
                                { left + 0.5f * w, waveBottom }, { right, waveBottom }, { right, waveTop } }));
}

juce::Path noiseWave()
{
    // A fixed jagged line: irregular steps that read as random.
    static constexpr float heights[] { 0.1f, -0.55f, 0.35f, -0.2f, 0.9f, -0.85f, 0.5f, -0.1f, 0.7f, -0.6f, 0.2f, -0.35f, 0.05f };
    constexpr int count = (int) std::size (heights);
    juce::Path line;
    for (int i = 0; i < count; ++i)
    {
        // The 13 heights are spread evenly, 12 segments of 0.07 each across the 0.84 width, and
        // scaled by 0.3 like the other waves, then stroked thinner at 0.075.
        const juce::Point<float> p { left + (right - left) * (float) i / (float) (count - 1), middle - 0.3f * heights[i] };
        i == 0 ? line.startNewSubPath (p) : line.lineTo (p);
    }
    return stroked (line, 0.075f);
}

juce::Path openFolder()
{
    // The folder's back with its tab, and the front flap tilted open.
    juce::Path icon = stroked (polyline ({ { 0.14f, -0.08f }, { 0.14f, -0.66f }, { 0.38f, -0.66f }, { 0.46f, -0.56f },
                                           { 0.8f, -0.56f }, { 0.8f, -0.42f } }),
                               0.08f);
    // The flap is a closed four-sided shape; both it and the back are stroked at 0.08 and merged
    // into one path.
    juce::Path flap;
    flap.startNewSubPath (0.14f, -0.04f);
    flap.lineTo (0.3f, -0.42f);
    flap.lineTo (0.94f, -0.42f);
    flap.lineTo (0.78f, -0.04f);
    flap.closeSubPath();
    icon.addPath (stroked (flap, 0.08f));
    return icon;
}

juce::Path floppyDisk()
{
    // The disk's outline with its clipped corner, the metal shutter and the label.
    juce::Path body;
    body.startNewSubPath (0.14f, -0.72f);
    body.lineTo (0.7f, -0.72f);
    body.lineTo (0.86f, -0.56f);
    body.lineTo (0.86f, 0.02f);
    body.lineTo (0.14f, 0.02f);
    body.closeSubPath();
    juce::Path icon = stroked (body, 0.08f);
    // The shutter is added as a filled rectangle, not stroked, so it shows solid against the
    // outline.
    icon.addRectangle (0.3f, -0.72f, 0.34f, 0.22f);
    icon.addPath (stroked (polyline ({ { 0.28f, 0.02f }, { 0.28f, -0.24f }, { 0.72f, -0.24f }, { 0.72f, 0.02f } }), 0.07f));
    return icon;
}

juce::Path dieFace()
{
    // A rounded die showing five.
    juce::Path frame;
    frame.addRoundedRectangle (0.13f, -0.72f, 0.74f, 0.74f, 0.14f);
    juce::Path icon = stroked (frame, 0.08f);
    // Pips are filled circles 0.13 across, at four corners and the centre of the face.
    constexpr float pip = 0.13f;
    for (const auto& c : { juce::Point<float> { 0.32f, -0.53f }, { 0.68f, -0.53f }, { 0.5f, -0.35f },
                           { 0.32f, -0.17f }, { 0.68f, -0.17f } })
        icon.addEllipse (c.x - pip * 0.5f, c.y - pip * 0.5f, pip, pip);
    return icon;
}
} // namespace

juce::Path glyphOutline (juce::juce_wchar codePoint)
{
    switch (codePoint)
    {
        case glyphs::sine: return sineWave();
        case glyphs::triangle: return triangleWave();
        case glyphs::saw: return sawWave();
        case glyphs::square: return squareWave();
        case glyphs::noise: return noiseWave();
        case glyphs::open: return openFolder();
        case glyphs::save: return floppyDisk();
        case glyphs::dice: return dieFace();
        // Unknown code points give an empty path, which fills nothing.
        default: return {};
    }
}
} // namespace fontaudio
