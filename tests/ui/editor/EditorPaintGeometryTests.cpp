// Where the editor's own drawing lands at the default size, measured to a fraction
// of a pixel from the anti-aliased coverage of each shape.

#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using EditorTest::OpenEditor;

namespace
{
constexpr float W = 1036.0f, H = 665.0f;

// How much of each pixel along one row or column a shape covers, 0 to 1.
using Coverage = std::function<float (int)>;

// The end of a shape that covers pixel `inside` whole, found by summing the
// coverage from there outwards (step +1: the far end, step -1: the near end).
float edge (const Coverage& coverage, int inside, int step, int reach = 40)
{
    float sum = 0.0f;
    for (int i = inside; std::abs (i - inside) < reach; i += step)
        sum += coverage (i);
    return step > 0 ? (float) inside + sum : (float) inside + 1.0f - sum;
}

int pixelOf (float position) { return (int) std::floor (position); }

juce::Image solidImage (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 8, 8, false);
    image.clear (image.getBounds(), colour);
    return image;
}

void setEveryMatrixAndLevelKnob (OpenEditor& open, float value)
{
    for (int n = 1; n <= 6; ++n)
    {
        open.setParameter ("op_" + juce::String (n) + "_level", value);
        for (int j = 1; j < n; ++j)
            open.setParameter ("mod_" + juce::String (n) + "_" + juce::String (j), value);
    }
    UiTest::runMessagesFor (20);
}

// The editor's own painting, without its children, on a black background.
juce::Image paintedOnBlack (KelvraAudioProcessorEditor& e)
{
    e.backgroundImage = {};
    return UiTest::paintInto (e.getWidth(), e.getHeight(), [&] (juce::Graphics& g) { e.paint (g); });
}

// A routing arrow as the drawing rules place it: along a column (pointing down) or
// a row (pointing left), from its tail to the point of its head.
struct Arrow
{
    juce::String name;
    bool down;
    float axis, tail, tip;
};

std::vector<Arrow> routingArrows (KelvraAudioProcessorEditor& e)
{
    const auto cell = [&] (int c, int r) { return e.matrixKnob (c, r)->getBounds().toFloat(); };
    const auto extended = [] (juce::String name, float axis, float from, float to) {
        const auto d = 0.04f * (to - from);
        return Arrow { std::move (name), true, axis, from - d, to + d };
    };
    std::vector<Arrow> arrows;
    for (int c = 0; c < 6; ++c)
    {
        const auto top = cell (c, c);
        arrows.push_back (extended ("into column " + juce::String (c), top.getCentreX(), top.getY() - 18.3f * H / 998.0f + 2.0f,
                                    top.getY() - 2.0f));
        for (int r = c; r >= 1; --r)
            arrows.push_back (extended ("down from (" + juce::String (c) + ", " + juce::String (r) + ")", cell (c, r).getCentreX(),
                                        cell (c, r).getBottom() + 2.0f, cell (c, r - 1).getY() - 2.0f));
    }
    for (int r = 0; r < 5; ++r)
        for (int c = 5; c > r; --c)
            arrows.push_back ({ "left from (" + juce::String (c) + ", " + juce::String (r) + ")", false, cell (c, r).getCentreY(),
                                cell (c, r).getX() - 2.0f, cell (c - 1, r).getRight() + 2.0f });
    for (int r = 0; r < 6; ++r)
    {
        const auto knob = cell (r, r);
        const auto from = knob.getX() - 2.0f;
        auto to = knob.getX() - 62.5f * W / 1555.0f + 2.0f;
        if (r == 0)
            to += 0.05f * (from - to);
        arrows.push_back ({ "exit of row " + juce::String (r), false, knob.getCentreY(), from, to });
    }
    return arrows;
}

// The arrow's pixels: along its axis (i) and across it (j, 0 on the axis pixel).
struct ArrowPixels
{
    const juce::Image& image;
    const Arrow& arrow;
    float full; // red channel of a whole pixel of the arrow's colour

    juce::Colour colour (int along, int across) const
    {
        const auto axisPixel = pixelOf (arrow.axis);
        return arrow.down ? image.getPixelAt (axisPixel + across, along) : image.getPixelAt (along, axisPixel + across);
    }
    float at (int along, int across) const { return colour (along, across).getRed() / full; }
    Coverage axis() const { return [this] (int i) { return at (i, 0); }; }
    // The shape's width across one pixel of its length.
    float width (int along) const
    {
        float sum = 0.0f;
        for (int j = -4; j <= 4; ++j)
            sum += at (along, j);
        return sum;
    }
};
} // namespace

// Every arrow's tail, point, shaft and head at 1036 x 665: thickness 2 W / 1555,
// head 7.5 W / 1555 wide and 7.5 H / 998 long; the column arrows lengthened by 4 %
// at both ends, the row-0 exit shortened by 5 % at its point.
TEST (EditorArrows, GeometryAtTheDefaultSize)
{
    OpenEditor open;
    auto& e = *open.editor;
    ASSERT_EQ (e.getWidth(), 1036);
    setEveryMatrixAndLevelKnob (open, 0.5f);
    const auto image = paintedOnBlack (e);
    UiTest::writePng (image, UiTest::pictureFolder().getChildFile ("editor-arrows-1036.png"));

    const auto thickness = 2.0f * W / 1555.0f, headWidth = 7.5f * W / 1555.0f, headLength = 7.5f * H / 998.0f;
    const auto slope = headWidth / headLength;
    // The axis pixel is covered whole up to where the head is narrower than a pixel.
    const auto pointDeficit = 0.5f / slope;

    const auto arrows = routingArrows (e);
    ASSERT_EQ (arrows.size(), 6u + 15u + 15u + 6u);
    for (const auto& arrow : arrows)
    {
        SCOPED_TRACE (arrow.name.toStdString());
        ASSERT_EQ (arrow.axis - std::floor (arrow.axis), 0.5f) << "the axis runs through the middle of a pixel";
        const ArrowPixels pixels { image, arrow, (float) juce::Colour (0xFFCECECC).getRed() };
        // Along the axis, in the arrow's direction: down, or left as i falls.
        const auto s = arrow.down ? 1 : -1;
        const auto inside = pixelOf (arrow.tail) + 2 * s;
        ASSERT_EQ (pixels.colour (inside, 0), juce::Colour (0xFFCECECC));

        const auto tail = edge (pixels.axis(), inside, -s, 6);
        const auto tip = edge (pixels.axis(), inside, s, (int) std::abs (arrow.tip - (float) inside) + 4) + (float) s * pointDeficit;
        EXPECT_NEAR (tail, arrow.tail, 0.1f);
        EXPECT_NEAR (tip, arrow.tip, 0.1f);

        // The shaft one pixel behind the tail, the head three pixels short of its point.
        EXPECT_NEAR (pixels.width (pixelOf (arrow.tail) + s), thickness, 0.08f);
        const auto headPixel = pixelOf (arrow.tip) - 3 * s;
        const auto headPixelMiddle = (float) headPixel + 0.5f;
        EXPECT_NEAR (pixels.width (headPixel), slope * std::abs (arrow.tip - headPixelMiddle), 0.1f);

        // Nothing beside it, from a pixel behind the tail to a pixel past the point.
        for (int i = pixelOf (arrow.tail) - s; i != pixelOf (arrow.tip) + 2 * s; i += s)
            for (int j : { -4, 4 })
                EXPECT_LT (pixels.at (i, j), 0.05f) << "at " << i << " across " << j;
    }
}

TEST (EditorArrows, ColoursOfLitAndDarkArrows)
{
    OpenEditor open;
    auto& e = *open.editor;
    for (const auto& [value, colour] : { std::pair { 0.5f, juce::Colour (0xFFCECECC) }, std::pair { 0.0f, juce::Colour (0xFF1B232D) } })
    {
        setEveryMatrixAndLevelKnob (open, value);
        const auto image = paintedOnBlack (e);
        for (const auto& arrow : routingArrows (e))
        {
            const ArrowPixels pixels { image, arrow, 1.0f };
            EXPECT_EQ (pixels.colour (pixelOf (arrow.tail) + (arrow.down ? 2 : -2), 0), colour) << arrow.name;
        }
    }
}

namespace
{
// A tab-row column in a window of W x H, not snapped: x and width scaled by W / 1555,
// y = H 138 / 998, height H 31.5 / 998.
juce::Rectangle<float> tabRowArea (float x, float w, float windowWidth, float windowHeight)
{
    return { x / 1555.0f * windowWidth, windowHeight * 138.0f / 998.0f, w / 1555.0f * windowWidth, windowHeight * 31.5f / 998.0f };
}

// Measures the four sides of a filled area through its middle row and column.
void expectArea (const std::function<float (int, int)>& coverage, juce::Rectangle<float> expected, float tolerance)
{
    const auto middle = expected.getCentre().toInt();
    const Coverage row = [&] (int x) { return coverage (x, middle.y); };
    const Coverage column = [&] (int y) { return coverage (middle.x, y); };
    EXPECT_NEAR (edge (row, middle.x, -1, 30), expected.getX(), tolerance) << "left";
    EXPECT_NEAR (edge (row, middle.x, 1, 30), expected.getRight(), tolerance) << "right";
    EXPECT_NEAR (edge (column, middle.y, -1, 30), expected.getY(), tolerance) << "top";
    EXPECT_NEAR (edge (column, middle.y, 1, 30), expected.getBottom(), tolerance) << "bottom";
}
} // namespace

// The highlight and the markers each keep their own columns: tab 2's highlight is
// 1250.5 / 44 where its button is 1251.5 / 43, tab 4's marker starts at 1340. Their
// heights follow the window's height, also at a shape other than the default's.
TEST (EditorTabRow, HighlightAndMarkerColumnsAtTheDefaultSizeAndAnotherShape)
{
    const struct { float highlightX, highlightW, markerX, markerW; } columns[] {
        { 1205.5f, 45.0f, 1205.5f, 45.0f }, { 1250.5f, 44.0f, 1250.5f, 44.0f }, { 1295.0f, 43.0f, 1295.0f, 43.0f },
        { 1338.0f, 42.5f, 1340.0f, 42.5f }, { 1380.5f, 45.0f, 1380.5f, 45.0f }, { 1425.5f, 45.0f, 1425.5f, 45.0f },
    };
    for (const auto& [w, h] : { std::pair { 1036, 665 }, std::pair { 1500, 700 } })
    {
        OpenEditor open (w, h);
        auto& e = *open.editor;
        ASSERT_EQ (e.getHeight(), h);
        const auto windowWidth = (float) w, windowHeight = (float) h;
        const auto area = [=] (float x, float width) { return tabRowArea (x, width, windowWidth, windowHeight); };

        // The highlight darkens a white background by black at 0x4C.
        e.backgroundImage = solidImage (juce::Colours::white);
        for (size_t tab = 0; tab < 6; ++tab)
        {
            SCOPED_TRACE ("highlight of tab " + std::to_string (tab + 1) + " at " + std::to_string (w) + " x " + std::to_string (h));
            e.operatorTabs[tab].setToggleState (true, juce::sendNotificationSync);
            ASSERT_EQ (e.currentOperatorPage, (int) tab);
            const auto image = UiTest::paintInto (e.getWidth(), e.getHeight(), [&] (juce::Graphics& g) { e.paint (g); });
            const auto darkening = [&] (int x, int y) { return (255.0f - (float) image.getPixelAt (x, y).getRed()) / (float) 0x4C; };
            expectArea (darkening, area (columns[tab].highlightX, columns[tab].highlightW), 0.1f);
        }

        // One carrier at a time, its marker an opaque picture drawn over the children.
        e.carrierMarkerImage = solidImage (juce::Colours::red);
        setEveryMatrixAndLevelKnob (open, 0.0f);
        for (size_t tab = 0; tab < 6; ++tab)
        {
            SCOPED_TRACE ("marker of tab " + std::to_string (tab + 1) + " at " + std::to_string (w) + " x " + std::to_string (h));
            for (int n = 1; n <= 6; ++n)
                open.setParameter ("op_" + juce::String (n) + "_level", n == (int) tab + 1 ? 0.5f : 0.0f);
            UiTest::runMessagesFor (20);
            const auto overlay = UiTest::paintInto (e.getWidth(), e.getHeight(), [&] (juce::Graphics& g) { e.paintOverChildren (g); });
            const auto cover = [&] (int x, int y) { return (float) overlay.getPixelAt (x, y).getAlpha() / 255.0f; };
            expectArea (cover, area (columns[tab].markerX, columns[tab].markerW), 0.1f);
        }
    }
}
