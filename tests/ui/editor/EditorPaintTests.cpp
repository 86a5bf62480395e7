/*
 * Checks what the editor draws for the routing matrix, the tab row, the glide knob and the
 * background by sampling rendered pictures at points the drawing rules fix. Arrows turns knob
 * bounds into the middle of each arrow's shaft, lit reads the brightest pixel around such a point,
 * and markerColour reads the centre of a tab's marker column. markWithColours swaps the marker
 * pictures for plain red and blue so one pixel tells carrier from modulator. EditorRouting opens a
 * double-size editor with every matrix and level parameter at zero, so each test sets only what it
 * names before taking a picture. WholeRepaints sits in the editor's cached-image slot to count
 * whole-editor invalidations.
 */
#include "tests/ui/editor/EditorTestSupport.h"
#include "ui/editor/EditorDesign.h"

#include <gtest/gtest.h>

using EditorTest::OpenEditor;

namespace
{
// The brightest pixel within a pixel of a point: an arrow's shaft is about 1.3 pixels wide.
float brightnessNear (const juce::Image& image, juce::Point<float> p)
{
    // A 3 x 3 window around the truncated point still catches the shaft when its middle falls
    // between pixels, and taking the maximum rather than the mean keeps an anti-aliased edge from
    // reading as dark.
    float brightest = 0.0f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            brightest = juce::jmax (brightest, image.getPixelAt ((int) p.x + dx, (int) p.y + dy).getBrightness());
    return brightest;
}

// The routing arrows' shaft middles, from the knobs' bounds as the drawing rules place them.
struct Arrows
{
    explicit Arrows (KelvraAudioProcessorEditor& e) : editor (e) {}

    // Column c, row r. Row numbers fall going down the screen: cell (c, c) is the top of column c
    // and row 0 is the bottom.
    juce::Rectangle<float> cell (int c, int r) const { return editor.matrixKnob (c, r)->getBounds().toFloat(); }

    // The arrow down between cell (c, r) and cell (c, r - 1).
    juce::Point<float> down (int c, int r) const
    {
        // Needs r >= 1; the point is halfway across the gap between the bottom of cell (c, r) and
        // the top of cell (c, r - 1) below it.
        return { cell (c, r).getCentreX(), (cell (c, r).getBottom() + cell (c, r - 1).getY()) / 2.0f };
    }
    // The arrow down into the top knob of column c.
    juce::Point<float> into (int c) const
    {
        const auto top = cell (c, c);
        // 7 of the 998 design units above the column's top knob, scaled by the editor's height: at
        // 1330 pixels high, 7 * 1330 / 998 is about 9.3 pixels.
        return { top.getCentreX(), top.getY() - 7.0f * (float) editor.getHeight() / 998.0f };
    }
    // The arrow left between cell (c, r) and cell (c - 1, r).
    juce::Point<float> left (int c, int r) const
    {
        // Needs c >= 1; halfway across the gap between the left edge of cell (c, r) and the right
        // edge of cell (c - 1, r).
        return { (cell (c, r).getX() + cell (c - 1, r).getRight()) / 2.0f, cell (c, r).getCentreY() };
    }
    // The arrow out of row r, to the left of its first knob.
    juce::Point<float> exit (int r) const
    {
        const auto knob = cell (r, r);
        // 31.25 of the 1555 design units left of the row's first knob: at 2072 wide, 31.25 * 2072
        // / 1555 is about 41.6 pixels.
        return { knob.getX() - 31.25f * (float) editor.getWidth() / 1555.0f, knob.getCentreY() };
    }

    // Held by reference, so an Arrows must not outlive its editor.
    KelvraAudioProcessorEditor& editor;
};

// With the colours the arrows are drawn in, a lit shaft's brightness is about 0.81 and a dark
// one's about 0.18, so 0.6 separates them.
bool lit (const juce::Image& image, juce::Point<float> p)
{
    return brightnessNear (image, p) > 0.6f;
}

juce::Colour markerColour (const juce::Image& image, KelvraAudioProcessorEditor& e, int tab)
{
    // The marker's design column for this tab, scaled to the editor's current size; the centre
    // pixel is read after truncating to integers.
    const auto column = EditorDesign::tabMarkers[(size_t) tab];
    const auto area = EditorDesign::scaled (EditorDesign::tabRect (column), (float) e.getWidth(), (float) e.getHeight());
    return image.getPixelAt ((int) area.getCentreX(), (int) area.getCentreY());
}

// Markers as plain colours, so a picture tells which one a tab shows.
void markWithColours (KelvraAudioProcessorEditor& e)
{
    // A solid picture keeps one colour however it is stretched, so the centre of a drawn marker
    // compares exactly equal to red or blue.
    e.carrierMarkerImage = juce::Image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics (e.carrierMarkerImage).fillAll (juce::Colours::red);
    e.modulatorMarkerImage = juce::Image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics (e.modulatorMarkerImage).fillAll (juce::Colours::blue);
}
} // namespace

class EditorRouting : public ::testing::Test
{
protected:
    // The marker pictures are swapped before any picture is taken, and silencing the matrix means
    // no operator starts as a carrier or modulator.
    EditorRouting() { markWithColours (*open.editor); open.silenceMatrix(); }
    // Double the default 1036 x 665.
    OpenEditor open { 2072, 1330 };
    // Declared after open, so it is built from an editor that already exists.
    Arrows arrows { *open.editor };
};

TEST_F (EditorRouting, EverythingAtZeroIsDarkWithoutMarkers)
{
    // picture() runs the message loop first, so the zeroed parameters reach the knobs before
    // drawing.
    const auto image = open.picture();
    for (int c = 0; c < 6; ++c)
    {
        EXPECT_FALSE (lit (image, arrows.into (c))) << c;
        EXPECT_FALSE (lit (image, arrows.exit (c))) << c;
        // Column c has down arrows between rows c and 0, one for each row from c down to 1.
        for (int r = c; r >= 1; --r)
            EXPECT_FALSE (lit (image, arrows.down (c, r))) << c << "," << r;
    }
    for (int tab = 0; tab < 6; ++tab)
    {
        const auto colour = markerColour (image, *open.editor, tab);
        // Neither red nor blue means no marker was drawn on this tab.
        EXPECT_FALSE (colour == juce::Colours::red || colour == juce::Colours::blue) << tab;
    }
}

TEST_F (EditorRouting, OperatorOneAsCarrier)
{
    // An operator 1 level alone lights its column's entry and row 0's exit, nothing to the right
    // of it, and draws the carrier marker on tab 1.
    open.setParameter ("op_1_level", 0.8f);
    const auto image = open.picture();
    EXPECT_TRUE (lit (image, arrows.into (0)));
    EXPECT_TRUE (lit (image, arrows.exit (0)));
    EXPECT_FALSE (lit (image, arrows.exit (1)));
    EXPECT_FALSE (lit (image, arrows.left (1, 0)));
    EXPECT_EQ (markerColour (image, *open.editor, 0), juce::Colours::red);
}

TEST_F (EditorRouting, OperatorThreeModulatingOperatorOne)
{
    // mod_3_1 sits at cell (2, 1): column 2 lights from its top down to that cell, row 1 lights
    // left from it to its exit, and nothing below or beyond it lights.
    open.setParameter ("mod_3_1", 0.5f);
    const auto image = open.picture();
    EXPECT_TRUE (lit (image, arrows.into (2)));
    EXPECT_TRUE (lit (image, arrows.down (2, 2)));
    EXPECT_FALSE (lit (image, arrows.down (2, 1)));
    EXPECT_TRUE (lit (image, arrows.left (2, 1)));
    EXPECT_TRUE (lit (image, arrows.exit (1)));
    EXPECT_FALSE (lit (image, arrows.left (3, 1)));
    EXPECT_FALSE (lit (image, arrows.exit (0)));
    // Operator 3 shows the modulator marker, while operator 1, with a zero level, gets no marker
    // at all.
    EXPECT_EQ (markerColour (image, *open.editor, 2), juce::Colours::blue);
    const auto tabOne = markerColour (image, *open.editor, 0);
    EXPECT_FALSE (tabOne == juce::Colours::red || tabOne == juce::Colours::blue);
}

// A column's arrows below a knob and a row's arrows left of it light for any active
// cell further on, not only for the cell they point at.
TEST_F (EditorRouting, OperatorThreeAsCarrierLightsItsWholeColumnAndRowZero)
{
    open.setParameter ("op_3_level", 0.5f);
    const auto image = open.picture();
    EXPECT_TRUE (lit (image, arrows.into (2)));
    EXPECT_TRUE (lit (image, arrows.down (2, 2))) << "cell (2, 1) is off, cell (2, 0) below it on";
    EXPECT_TRUE (lit (image, arrows.down (2, 1)));
    EXPECT_TRUE (lit (image, arrows.left (2, 0)));
    EXPECT_TRUE (lit (image, arrows.left (1, 0))) << "cell (1, 0) is off, cell (2, 0) right of it on";
    EXPECT_TRUE (lit (image, arrows.exit (0))) << "cell (0, 0) is off";
    // Other columns, arrows right of column 2 and the exits of rows above 0 stay dark.
    for (const auto& dark : { arrows.into (0), arrows.into (1), arrows.into (3), arrows.left (3, 0), arrows.left (3, 1),
                              arrows.down (3, 1), arrows.exit (1), arrows.exit (2) })
        EXPECT_FALSE (lit (image, dark)) << dark.toString();
}

TEST_F (EditorRouting, OperatorFiveOnOneLightsRowOneFromColumnFour)
{
    open.setParameter ("mod_5_1", 0.5f);
    const auto image = open.picture();
    // The row lights from the active cell in column 4 all the way left through column 2, then out
    // through row 1's exit.
    for (int c = 4; c >= 2; --c)
        EXPECT_TRUE (lit (image, arrows.left (c, 1))) << "left from column " << c;
    EXPECT_TRUE (lit (image, arrows.exit (1)));
    EXPECT_TRUE (lit (image, arrows.into (4)));
    for (int r = 4; r >= 2; --r)
        EXPECT_TRUE (lit (image, arrows.down (4, r))) << "down from row " << r;
    for (const auto& dark : { arrows.left (5, 1), arrows.down (4, 1), arrows.exit (0), arrows.exit (2), arrows.into (3),
                              arrows.left (4, 0), arrows.left (1, 0), arrows.left (4, 2) })
        EXPECT_FALSE (lit (image, dark)) << dark.toString();
}

TEST_F (EditorRouting, CarrierAndModulatorShowsOnlyTheCarrierMarker)
{
    open.setParameter ("op_2_level", 1.0f);
    open.setParameter ("mod_2_1", 1.0f);
    // Tab index 1 is operator 2: red means the carrier picture wins, even though mod_2_1 also
    // makes it a modulator.
    EXPECT_EQ (markerColour (open.picture(), *open.editor, 1), juce::Colours::red);
}

TEST_F (EditorRouting, KnobChangesRepaintTheDrawing)
{
    const auto before = open.picture();
    // A slider change with synchronous notification goes through its attachment to the parameter,
    // and the next picture must show the new routing.
    open.editor->modSliders[0].setValue (1.0, juce::sendNotificationSync);   // mod_2_1
    const auto after = open.picture();
    EXPECT_FALSE (lit (before, arrows.exit (1)));
    EXPECT_TRUE (lit (after, arrows.exit (1)));
}

namespace
{
// Counts the repaints of the whole editor; a picture taken afterwards is drawn
// afresh whether or not one happened, so it cannot tell.
struct WholeRepaints : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // JUCE stops a repaint at the cached image when this returns false, so the count grows without
    // anything being drawn.
    bool invalidateAll() override { ++count; return false; }
    // Partial invalidations are not counted, so only repaints of the whole editor raise count.
    bool invalidate (const juce::Rectangle<int>&) override { return false; }
    void releaseResources() override {}
    int count = 0;
};
} // namespace

TEST (EditorRepaint, EveryMatrixAndLevelChangeRepaintsTheWholeEditor)
{
    OpenEditor open;
    auto& e = *open.editor;
    // A hidden component ignores repaint requests, so the editor is shown first.
    e.setVisible (true);
    auto* repaints = new WholeRepaints();
    e.setCachedComponentImage (repaints); // owned by the editor
    // Repaints left over from opening are flushed, so each change below is measured against a
    // settled count.
    UiTest::deliverPendingMessages();

    for (int n = 1; n <= 6; ++n)
    {
        juce::StringArray ids { "op_" + juce::String (n) + "_level" };
        for (int j = 1; j < n; ++j)
            ids.add ("mod_" + juce::String (n) + "_" + juce::String (j));
        for (const auto& id : ids)
        {
            const auto before = repaints->count;
            // 0.37 is a plain value, converted to the parameter's 0-to-1 range by setParameter.
            open.setParameter (id, 0.37f);   // from the host
            UiTest::deliverPendingMessages();
            EXPECT_GT (repaints->count, before) << id;
        }
    }
    const auto before = repaints->count;
    open.setParameter ("op_2_ratio", 3.0f);
    UiTest::deliverPendingMessages();
    EXPECT_EQ (repaints->count, before) << "a page control repaints only itself";
}

TEST (EditorPaint, SelectedTabHighlightCorners)
{
    // The highlight darkens the tab row by black at 0.3; its rounded corners leave the corner pixel alone.
    OpenEditor open (2072, 1330);
    auto& e = *open.editor;
    const auto pictureOfPage = [&] (int page) {
        // As a click does, without the button's pressed flash.
        e.operatorTabs[(size_t) page].setToggleState (true, juce::sendNotificationSync);
        return open.picture();
    };
    const auto corners = [&] (int tab) {
        // The smallest pixel rectangle around the scaled highlight, shrunk by one pixel so each
        // sampled corner lies inside the highlight rather than on its anti-aliased border.
        const auto r = EditorDesign::scaled (EditorDesign::tabRect (EditorDesign::tabHighlights[(size_t) tab]), 2072.0f, 1330.0f)
                           .getSmallestIntegerContainer().reduced (1);
        // Top-left and top-right pixels; getRight() - 1 is the last column still inside the
        // rectangle.
        return std::array<juce::Point<int>, 2> { r.getTopLeft(), juce::Point<int> (r.getRight() - 1, r.getY()) };
    };
    // Darker by more than 0.02 in brightness, so rounding noise does not count.
    const auto darker = [] (juce::Colour a, juce::Colour b) { return a.getBrightness() < b.getBrightness() - 0.02f; };

    // Page 1's picture is the reference, since neither tab 3 nor tab 6 is highlighted there.
    const auto page6 = pictureOfPage (5), page3 = pictureOfPage (2), page1 = pictureOfPage (0);
    const auto [left6, right6] = corners (5);
    EXPECT_TRUE (darker (page6.getPixelAt (left6.x, left6.y), page1.getPixelAt (left6.x, left6.y))) << "square left";
    EXPECT_FALSE (darker (page6.getPixelAt (right6.x, right6.y), page1.getPixelAt (right6.x, right6.y))) << "rounded right";
    const auto [left3, right3] = corners (2);
    EXPECT_TRUE (darker (page3.getPixelAt (left3.x, left3.y), page1.getPixelAt (left3.x, left3.y)));
    EXPECT_TRUE (darker (page3.getPixelAt (right3.x, right3.y), page1.getPixelAt (right3.x, right3.y)));
}

TEST (EditorPaint, GlideKnobIsDarkenedWhileDisabled)
{
    OpenEditor open;
    auto& e = *open.editor;
    const auto centre = e.glideSlider.getBounds().getCentre();
    const auto poly = open.picture();
    e.modeBox.setSelectedId (2, juce::sendNotificationSync);
    const auto mono = open.picture();

    // Counts every pixel of the knob's bounds that is darker in poly than in mono by more than
    // 0.01; more than a quarter must be.
    int darkened = 0, total = 0;
    for (int y = e.glideSlider.getY(); y < e.glideSlider.getBottom(); ++y)
        for (int x = e.glideSlider.getX(); x < e.glideSlider.getRight(); ++x, ++total)
            darkened += poly.getPixelAt (x, y).getBrightness() < mono.getPixelAt (x, y).getBrightness() - 0.01f ? 1 : 0;
    EXPECT_GT (darkened, total / 4) << "the knob's own pixels";
    EXPECT_LT (poly.getPixelAt (centre.x, centre.y).getBrightness(), mono.getPixelAt (centre.x, centre.y).getBrightness());
}

TEST (EditorPaint, InvalidBackgroundLeavesBlackBehindTheArrows)
{
    OpenEditor open;
    auto& e = *open.editor;
    // An empty image is how the editor is made to draw without its background.
    e.backgroundImage = {};
    e.repaint();
    const auto image = open.picture();
    // Both a corner and a point in open panel stay pure black.
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (700, 120), juce::Colours::black);
    EXPECT_TRUE (lit (image, Arrows (e).exit (0))) << "the default patch's carrier arrow still drawn";
}

TEST (EditorPaint, CachedBackgroundGivesTheSamePixelsAsDrawingItDirectly)
{
    OpenEditor open;
    auto& e = *open.editor;
    const auto viaEditor = open.picture();
    // The background stretched across the full width and 1.013026 times the height, with
    // high-quality resampling, on black.
    const auto direct = UiTest::paintInto (1036, 665, [&] (juce::Graphics& g) {
        g.fillAll (juce::Colours::black);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (e.backgroundImage, { 0.0f, 0.0f, 1036.0f, 1.013026f * 665.0f }, juce::RectanglePlacement::stretchToFit);
    });
    // A corner of the panel where no control or arrow is drawn.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (viaEditor.getPixelAt (x, y), direct.getPixelAt (x, y)) << x << "," << y;
}
