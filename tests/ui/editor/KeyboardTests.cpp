/*
 * Checks how CustomKeyboardComponent paints keys by rendering single keys or whole keyboards into
 * images and comparing sampled pixels with colours rebuilt here from the same gradient stops,
 * outline and body colours. Keyboard pairs the component with its own MidiKeyboardState and gives
 * the tests direct access to its white- and black-key drawing at fixed note numbers. Helpers
 * rebuild the expected gradients, the highlight blend and a per-channel colour distance used for
 * tolerant comparisons. Key areas mostly sit at .25 offsets so pixel centres land at known
 * fractions of each gradient. Later tests cover orientation, which look supplies the accent,
 * scaling with key width, held notes on a laid-out keyboard, and a written reference picture.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/editor/CustomKeyboardComponent.h"

#include <gtest/gtest.h>

namespace
{
using Orientation = juce::KeyboardComponentBase::Orientation;

// Colours the drawing is expected to produce: the highlight accent, the key outline and the
// black-key body.
const juce::Colour accent { 0xFFCF5C36 };
const juce::Colour outline { 0xFF181C20 };
const juce::Colour blackBody { 0xFF23282C };

// Built before the keyboard that listens to it.
struct HeldKeys
{
    juce::MidiKeyboardState heldKeys;
};

// A keyboard on its own state, with the key drawing reachable from the tests.
struct Keyboard : HeldKeys, CustomKeyboardComponent
{
    // Base classes are constructed in declaration order, so heldKeys already exists when its
    // reference is handed to CustomKeyboardComponent; swapping the bases would pass an
    // unconstructed state. The default width of 25 px is the one the pixel coordinates below
    // assume.
    explicit Keyboard (Orientation o = juce::KeyboardComponentBase::horizontalKeyboard, float width = 25.0f)
        : CustomKeyboardComponent (heldKeys, o)
    {
        setKeyWidth (width);
    }

    // The colour arguments are ones the keys must not show.
    void drawWhite (juce::Graphics& g, juce::Rectangle<float> area, bool down = false, bool over = false)
    {
        drawWhiteNote (60, g, area, down, over, juce::Colours::red, juce::Colours::red);
    }
    void drawBlack (juce::Graphics& g, juce::Rectangle<float> area, bool down = false, bool over = false)
    {
        drawBlackNote (61, g, area, down, over, juce::Colours::red);
    }
    // Renders one key into a fresh image, 60 × 130 by default, large enough for the usual test
    // areas at (10.25, 10.25) with room around them for the outline and corner checks.
    juce::Image white (juce::Rectangle<float> area, bool down = false, bool over = false, juce::Point<int> size = { 60, 130 })
    {
        return UiTest::paintInto (size.x, size.y, [&] (juce::Graphics& g) { drawWhite (g, area, down, over); });
    }
    juce::Image black (juce::Rectangle<float> area, bool down = false, bool over = false, juce::Point<int> size = { 60, 130 })
    {
        return UiTest::paintInto (size.x, size.y, [&] (juce::Graphics& g) { drawBlack (g, area, down, over); });
    }
};

juce::Colour lerp (juce::Colour a, juce::Colour b, float t)
{
    return a.interpolatedWith (b, t);
}

// Colour of a vertical three-stop gradient at proportion t.
juce::Colour capGradient (float t)
{
    // Stops at 0, 0.5 and 1, each half blended linearly over its own range: t = 0.25 gives the
    // midpoint of the first pair and t = 0.75 the midpoint of the second.
    return t < 0.5f ? lerp (juce::Colour (0xFF272C30), juce::Colour (0xFF272C32), t / 0.5f)
                    : lerp (juce::Colour (0xFF272C32), juce::Colour (0xFF363B41), (t - 0.5f) / 0.5f);
}

juce::Colour whiteGradient (float t)
{
    // Linear from top to bottom colour; callers pass t as the pixel centre's offset from the key
    // top over the key height.
    return lerp (juce::Colour (0xFFCCCCCC), juce::Colour (0xFFF1F1F1), t);
}

int distance (juce::Colour a, juce::Colour b)
{
    // Largest absolute difference over the four 8-bit channels, so a tolerance of 2 lets every
    // channel be off by at most 2.
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

// On failure prints both colours in display form; the arguments are evaluated more than once, so
// they must have no side effects.
#define EXPECT_COLOUR_NEAR(actual, expected, tolerance) \
    EXPECT_LE (distance ((actual), (expected)), (tolerance)) << (actual).toDisplayString (true) << " vs " << (expected).toDisplayString (true)

juce::Colour highlighted (juce::Colour under, juce::Colour highlight, juce::uint8 alpha)
{
    // Expected colour of a key under the highlight: the highlight at the given alpha composited
    // over the plain key colour.
    return under.overlaidWith (highlight.withAlpha (alpha));
}

// A CustomLAF whose accent is not the default one, to tell "its accent" from the fallback.
struct BlueAccentLook : CustomLAF
{
    BlueAccentLook() { accentColour = juce::Colour (0xFF3080C0); }
};
} // namespace

TEST (KeyboardKeys, WhiteKeyRunsFromGreyAtTheTopToNearWhiteAtTheBottomInsideADarkOutline)
{
    Keyboard keyboard;
    // The area's edges at .25 put the 1.5 px outline over whole pixels 10 (and 9, 10 on each side half).
    const auto image = keyboard.white ({ 10.25f, 10.25f, 25.0f, 100.0f });

    // Row 10 + y has its centre at 10.5 + y, which is y + 0.25 below the area's top edge at 10.25;
    // y = 50 gives t = 0.5025, the value later tests use for row 60.
    for (float y : { 2.0f, 25.0f, 50.0f, 75.0f, 97.0f })
        EXPECT_COLOUR_NEAR (image.getPixelAt (22, 10 + (int) y), whiteGradient ((y + 0.25f) / 100.0f), 2) << y;

    EXPECT_EQ (image.getPixelAt (10, 60), outline);          // the outline's middle pixel
    EXPECT_NEAR (image.getPixelAt (9, 60).getAlpha(), 0x80, 3);   // half of its outer pixel
    EXPECT_EQ (image.getPixelAt (8, 60).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (22, 110), outline);         // the bottom edge too
    EXPECT_EQ (image.getPixelAt (9, 9).getAlpha(), 0);       // the corner is rounded off
}

TEST (KeyboardKeys, BlackKeyHasACapWithAVerticalGradientInsideItsBody)
{
    Keyboard keyboard;
    const auto image = keyboard.black ({ 10.25f, 10.25f, 32.0f, 64.0f });   // cap (14.25, 10.25, 24, 56)

    for (int x : { 11, 13, 39, 40 })                         // the w/8 margins beside the cap
        EXPECT_EQ (image.getPixelAt (x, 40), blackBody) << x;
    EXPECT_EQ (image.getPixelAt (26, 70), blackBody);        // the bottom eighth
    // The cap is 56 high from 10.25, so row 10 + y samples the gradient at (y + 0.25) / 56; y = 28
    // gives 28.25 / 56, the point checked again under the highlight.
    for (float y : { 4.0f, 14.0f, 28.0f, 42.0f, 52.0f })
        EXPECT_COLOUR_NEAR (image.getPixelAt (26, 10 + (int) y), capGradient ((y + 0.25f) / 56.0f), 1) << y;
    EXPECT_EQ (image.getPixelAt (10, 40), outline);
    EXPECT_EQ (image.getPixelAt (26, 74), outline);
    EXPECT_EQ (image.getPixelAt (9, 9).getAlpha(), 0);       // rounded corners
}

TEST (KeyboardKeys, BlackKeyCapFollowsTheOrientation)
{
    // Key area (10, 10, 64, 16): margins of h/8 = 2 px, an eighth of the width = 8 px.
    const struct { Orientation orientation; juce::Point<int> body, cap; } cases[] {
        { juce::KeyboardComponentBase::verticalKeyboardFacingLeft, { 14, 18 }, { 70, 18 } },
        { juce::KeyboardComponentBase::verticalKeyboardFacingRight, { 70, 18 }, { 14, 18 } },
    };
    // Facing left, the uncapped eighth lies at the left, x 10 to 18, and the cap reaches the right
    // end; facing right mirrors this, so the two sample points swap roles. Row 18 centres at 18.5,
    // 8.5 into the area and 6.5 past the 2 px margin, over a cap 12 high.
    for (const auto& c : cases)
    {
        Keyboard keyboard (c.orientation);
        // A 90 × 40 image holds the 64 × 16 key lying across.
        const auto image = keyboard.black ({ 10.0f, 10.0f, 64.0f, 16.0f }, false, false, { 90, 40 });
        EXPECT_EQ (image.getPixelAt (c.body.x, c.body.y), blackBody) << (int) c.orientation;
        EXPECT_EQ (image.getPixelAt (c.cap.x, 11), blackBody) << "top margin, " << (int) c.orientation;
        EXPECT_COLOUR_NEAR (image.getPixelAt (c.cap.x, c.cap.y), capGradient ((8.5f - 2.0f) / 12.0f), 1);
    }
}

TEST (KeyboardKeys, HeldAndHoveredKeysShowTheAccentOverTheWholeKey)
{
    UiTest::DefaultLook<> look;
    Keyboard keyboard;
    // The same areas as the earlier tests, so the same sample points and gradient fractions apply.
    const juce::Rectangle<float> whiteArea { 10.25f, 10.25f, 25.0f, 100.0f }, blackArea { 10.25f, 10.25f, 32.0f, 64.0f };
    const struct { bool down, over; juce::uint8 alpha; } cases[] {
        { true, false, 0xB2 }, { false, true, 0x80 }, { true, true, 0xB2 },
    };
    for (const auto& c : cases)
    {
        // Labels each failure with the expected alpha, which tells the cases apart: pressing gives
        // 0xB2 whether or not the key is also hovered, hover alone 0x80.
        SCOPED_TRACE (juce::String::toHexString (c.alpha).toStdString());
        const auto white = keyboard.white (whiteArea, c.down, c.over);
        EXPECT_COLOUR_NEAR (white.getPixelAt (22, 60), highlighted (whiteGradient (0.5025f), accent, c.alpha), 2);
        EXPECT_EQ (white.getPixelAt (10, 60), outline);   // the outline stays on top

        const auto black = keyboard.black (blackArea, c.down, c.over);
        EXPECT_COLOUR_NEAR (black.getPixelAt (11, 40), highlighted (blackBody, accent, c.alpha), 1);   // margin
        EXPECT_COLOUR_NEAR (black.getPixelAt (26, 70), highlighted (blackBody, accent, c.alpha), 1);   // bottom
        // Row 38 centres at 38.5, 28.25 below the cap top, hence the gradient at 28.25 / 56 under
        // the highlight.
        EXPECT_COLOUR_NEAR (black.getPixelAt (26, 38), highlighted (capGradient (28.25f / 56.0f), accent, c.alpha), 1);
    }
}

TEST (KeyboardKeys, HighlightTakesTheAccentOfTheCustomLookInEffect)
{
    // Samples the middle of a pressed white key, where the expected colour is the gradient at
    // 0.5025 with the highlight at 0xB2 over it.
    const auto whiteUnderHighlight = [] (Keyboard& keyboard)
    { return keyboard.white ({ 10.25f, 10.25f, 25.0f, 100.0f }, true).getPixelAt (22, 60); };
    const auto expect = [] (juce::Colour highlight) { return highlighted (whiteGradient (0.5025f), highlight, 0xB2); };
    const juce::Colour blue { 0xFF3080C0 };

    {
        Keyboard alone;   // the framework's default look
        // With no CustomLAF in effect the highlight falls back to the accent constant at the top
        // of the file.
        EXPECT_COLOUR_NEAR (whiteUnderHighlight (alone), expect (accent), 2);
    }
    {
        UiTest::DefaultLook<BlueAccentLook> look;   // the process default
        Keyboard keyboard;
        EXPECT_COLOUR_NEAR (whiteUnderHighlight (keyboard), expect (blue), 2);

        juce::LookAndFeel_V4 plain;   // a parent's look comes before the default, and is no CustomLAF
        juce::Component parent;
        parent.setLookAndFeel (&plain);
        parent.addChildComponent (keyboard);
        // The parent's look hides the blue process default, and since it is not a CustomLAF the
        // fallback accent is used again.
        EXPECT_COLOUR_NEAR (whiteUnderHighlight (keyboard), expect (accent), 2);

        BlueAccentLook own;   // its own look comes first
        keyboard.setLookAndFeel (&own);
        EXPECT_COLOUR_NEAR (whiteUnderHighlight (keyboard), expect (blue), 2);
        // Both links are undone before the block ends: own, parent and plain are declared after
        // keyboard and so are destroyed before it, and the keyboard must not be left pointing at
        // any of them.
        keyboard.setLookAndFeel (nullptr);
        parent.removeChildComponent (&keyboard);
    }
}

TEST (KeyboardKeys, EverythingScalesWithTheKeyWidth)
{
    // At twice the key width a key is drawn from geometry twice as large: the same picture
    // as the single-width key under a doubling transform (corners, outline, gradients, cap).
    Keyboard single (juce::KeyboardComponentBase::horizontalKeyboard, 25.0f);
    Keyboard twice (juce::KeyboardComponentBase::horizontalKeyboard, 50.0f);
    // Draws under a scale of 2, so the single-width areas map onto the twice-width ones: (5, 5,
    // 25, 100) becomes (10, 10, 50, 200).
    const auto doubled = [] (const std::function<void (juce::Graphics&)>& draw)
    {
        return UiTest::paintInto (120, 260, [&] (juce::Graphics& g)
                                  {
                                      g.addTransform (juce::AffineTransform::scale (2.0f));
                                      draw (g);
                                  });
    };
    // Largest per-pixel distance over the whole image; both images compared are 120 × 260.
    const auto maxDifference = [] (const juce::Image& a, const juce::Image& b)
    {
        int most = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                most = juce::jmax (most, distance (a.getPixelAt (x, y), b.getPixelAt (x, y)));
        return most;
    };

    for (bool down : { false, true })
    {
        const auto whiteSingle = doubled ([&] (juce::Graphics& g) { single.drawWhite (g, { 5.0f, 5.0f, 25.0f, 100.0f }, down); });
        const auto whiteTwice = UiTest::paintInto (120, 260, [&] (juce::Graphics& g)
                                                   { twice.drawWhite (g, { 10.0f, 10.0f, 50.0f, 200.0f }, down); });
        // Exact equality is not required: up to 4 per channel may differ between scaling the small
        // key and drawing the large one.
        EXPECT_LE (maxDifference (whiteSingle, whiteTwice), 4) << "white, down " << down;

        const auto blackSingle = doubled ([&] (juce::Graphics& g) { single.drawBlack (g, { 5.0f, 5.0f, 16.0f, 64.0f }, down); });
        const auto blackTwice = UiTest::paintInto (120, 260, [&] (juce::Graphics& g)
                                                   { twice.drawBlack (g, { 10.0f, 10.0f, 32.0f, 128.0f }, down); });
        EXPECT_LE (maxDifference (blackSingle, blackTwice), 4) << "black, down " << down;
    }

    // And at twice the width the outline is 3 px: 8.5 to 11.5 around the edge at 10.
    const auto image = twice.white ({ 10.0f, 10.0f, 50.0f, 200.0f }, false, false, { 120, 260 });
    EXPECT_EQ (image.getPixelAt (9, 100), outline);
    EXPECT_EQ (image.getPixelAt (10, 100), outline);
    // Pixel 8 spans 8 to 9 and the outline starts at 8.5, so it is half covered; pixel 7 lies
    // wholly outside.
    EXPECT_NEAR (image.getPixelAt (8, 100).getAlpha(), 0x80, 3);
    EXPECT_EQ (image.getPixelAt (7, 100).getAlpha(), 0);
}

namespace
{
// A keyboard over one octave, C4 to B4, seven white keys of 25 px.
struct OctaveKeyboard : ::testing::Test
{
    // Notes 60 to 71 hold seven white keys, and 7 × 25 px fills the 175 px width exactly.
    OctaveKeyboard()
    {
        keyboard.setAvailableRange (60, 71);
        keyboard.setSize (175, 95);
    }
    // A key's rectangle as the component lays it out, rounded to whole pixels, used to aim pixel
    // samples.
    juce::Rectangle<int> key (int note) const { return keyboard.getRectangleForKey (note).toNearestInt(); }

    Keyboard keyboard;
};
} // namespace

TEST_F (OctaveKeyboard, HeldNotesLightTheirKeys)
{
    keyboard.heldKeys.noteOn (1, 64, 1.0f);   // E, white
    keyboard.heldKeys.noteOn (1, 61, 1.0f);   // C sharp, black
    const auto image = UiTest::render (keyboard);

    // Centre of a key, 10 px above its bottom, in the light lower part; D (62) stays unheld as the
    // reference.
    const auto lowerMiddle = [] (juce::Rectangle<int> r) { return juce::Point<int> (r.getCentreX(), r.getBottom() - 10); };
    const auto heldWhite = lowerMiddle (key (64)), freeWhite = lowerMiddle (key (62));
    // The offset here has no half-pixel added, which the tolerance of 3 covers.
    const auto whiteBelow = whiteGradient ((float) (heldWhite.y - key (64).getY()) / (float) key (64).getHeight());
    EXPECT_COLOUR_NEAR (image.getPixelAt (heldWhite.x, heldWhite.y), highlighted (whiteBelow, accent, 0xB2), 3);
    EXPECT_COLOUR_NEAR (image.getPixelAt (freeWhite.x, freeWhite.y), whiteBelow, 3);

    // The bottom eighth of a black key is its body colour, or the body under the highlight.
    const auto bottomOf = [&] (int note) { return image.getPixelAt (key (note).getCentreX(), key (note).getBottom() - 4); };
    // C sharp (61) is held and D sharp (63) is not; both are sampled 4 px above the key's bottom.
    EXPECT_COLOUR_NEAR (bottomOf (61), highlighted (blackBody, accent, 0xB2), 2);
    EXPECT_COLOUR_NEAR (bottomOf (63), blackBody, 2);
}

TEST_F (OctaveKeyboard, WhiteKeysCarryNoLabels)
{
    // The framework would name C4 at the bottom of its key; only the gradient is there.
    const auto image = UiTest::render (keyboard);
    const auto c = key (60);
    // Scans the lower quarter of the C key, 3 px in from its sides and bottom to keep clear of the
    // outline; ASSERT stops at the first bad pixel rather than reporting every one.
    for (int y = c.getY() + c.getHeight() * 3 / 4; y < c.getBottom() - 3; ++y)
        for (int x = c.getX() + 3; x < c.getRight() - 3; ++x)
        {
            // The half pixel puts the sample at the pixel centre.
            const auto expected = whiteGradient (((float) (y - c.getY()) + 0.5f) / (float) c.getHeight());
            ASSERT_LE (distance (image.getPixelAt (x, y), expected), 3) << x << ", " << y;
        }
}

TEST (KeyboardPicture, TwoOctavesWithHeldKeys)
{
    UiTest::DefaultLook<> look;
    Keyboard keyboard;
    // Separator and up/down button colours are set to the outline, body and lightest gradient
    // values used elsewhere here.
    keyboard.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, juce::Colour (0xFF181C20));
    keyboard.setColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId, juce::Colour (0xFF23282C));
    keyboard.setColour (juce::KeyboardComponentBase::upDownButtonArrowColourId, juce::Colour (0xFFF1F1F1));
    // Notes 48 to 83 hold 21 white keys, so 21 × 25 px is the full width; of the held notes 52, 60
    // and 67 are white and 63 and 78 black.
    keyboard.setAvailableRange (48, 83);
    keyboard.setSize (21 * 25, 95);
    for (int note : { 52, 60, 63, 67, 78 })
        keyboard.heldKeys.noteOn (1, note, 1.0f);

    const auto keys = UiTest::render (keyboard);
    EXPECT_EQ (UiTest::pictureFault (keys, 21 * 25, 95), "");

    // Places the keyboard with a 10 px margin on a filled background, a 545 × 115 picture whose
    // size is also passed to writePicture.
    juce::Image picture (juce::Image::ARGB, keyboard.getWidth() + 20, keyboard.getHeight() + 20, true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xFF2D363E));
        g.drawImageAt (keys, 10, 10);
    }
    EXPECT_EQ (UiTest::writePicture (picture, UiTest::pictureFolder().getChildFile ("keyboard.png"), 21 * 25 + 20, 95 + 20), "");
}
