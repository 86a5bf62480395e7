/*
 * Tests for the category browser: where its box sits against an anchor and a window, the size of
 * its category column and preset grid, which presets each category lists, highlighting, clicks,
 * keys, closing on outside clicks, and how its grid-button look paints. The fixture puts a hidden
 * browser into a plain window and records every name the browser passes to onPresetSelected. Each
 * test must call show or showDefault before reading layout, because that is where the window is
 * sized, the anchor is set and the browser is opened. Buttons are found by their text, and clicks
 * call onClick directly instead of going through the mouse. Pixel tests compare against reference
 * images drawn separately with the same colours and fonts.
 */
#include "PresetUiTestSupport.h"

#include <cstdlib>

namespace
{
using namespace PresetUi;

// The colours the tests expect: accent marks the chosen category, the current preset and the
// scroll thumb; boxColour fills the box and draws the grid's lines; columnColour fills unchosen
// categories; presetColour fills unchosen cells and draws the lines between category buttons.
const juce::Colour accent { 0xFFCF5C36 };
const juce::Colour boxColour { 0xFF1E252B };
const juce::Colour columnColour { 0xFF252D33 };
const juce::Colour presetColour { 0xFF2D363E };

// A browser laid over a window of its own, as the panel attaches it.
class CategoryBrowserTest : public PresetFixture
{
protected:
    // The browser is added with addChildComponent, so it stays hidden until open() is called. The
    // callback collects each reported name, so tests can check that exactly one selection was
    // made.
    void SetUp() override
    {
        PresetFixture::SetUp();
        useEmbeddedFont();
        window.addChildComponent (browser);
        browser.onPresetSelected = [this] (const juce::String& name) { selected.add (name); };
    }

    // The browser is sized to the whole window before the anchor is set and open() is called, so
    // the box is placed within the window's size. For example, showDefault's anchor (300, 40, 200,
    // 30) in a 1036 x 665 window gives the box (100, 70, 600, 400).
    void show (int width, int height, juce::Rectangle<int> anchor)
    {
        window.setSize (width, height);
        browser.setBounds (window.getLocalBounds());
        browser.setAnchorBounds (anchor);
        browser.open();
    }

    void showDefault() { show (1036, 665, { 300, 40, 200, 30 }); }

    // A fatal assertion inside a void helper only returns from the helper. A missing button
    // therefore fails the test, but the caller's next lines still run.
    static void click (juce::TextButton* button)
    {
        ASSERT_NE (button, nullptr);
        button->onClick();
    }

    juce::TextButton* category (const juce::String& name) { return findButton (browser, name); }
    // Searches only the grid's cells, so a category button with the same text is never returned.
    // Returns nullptr when the shown category doesn't list that preset.
    juce::TextButton* preset (const juce::String& displayName)
    {
        for (auto* button : gridButtons (browser))
            if (button->getButtonText() == displayName)
                return button;
        return nullptr;
    }

    juce::Component window;
    quor::CategoryBrowser browser { manager() };
    juce::StringArray selected;
};

TEST_F (CategoryBrowserTest, BoxSitsBelowTheAnchorOrAboveItInsideTheWindow)
{
    // The box is centred on the anchor and placed below it, then pushed back inside the window.
    // Case 2: 900 + (100 - 600) / 2 = 650, and 650 + 600 > 1036, so x becomes 1036 - 600 = 436.
    // Case 4: the anchor's bottom at 630 leaves no room for 400, so the box goes above at 600 -
    // 400 = 200. Case 5: going above would give 300 - 400 = -100, so y is clamped to 0.
    const struct { int width, height; juce::Rectangle<int> anchor, box; } cases[] {
        { 1036, 665, { 300, 40, 200, 30 }, { 100, 70, 600, 400 } },  // centred below
        { 1036, 665, { 900, 40, 100, 30 }, { 436, 70, 600, 400 } },  // 650 + 600 > 1036: kept inside
        { 1036, 665, { 20, 40, 100, 30 }, { 0, 70, 600, 400 } },     // -230 becomes 0
        { 1036, 665, { 300, 600, 200, 30 }, { 100, 200, 600, 400 } }, // no room below: above
        { 1036, 700, { 300, 300, 200, 30 }, { 100, 0, 600, 400 } },  // above, but not past the top
        { 518, 400, { 150, 20, 100, 15 }, { 50, 35, 300, 200 } },    // scale 0.5
    };

    for (const auto& c : cases)
    {
        show (c.width, c.height, c.anchor);
        EXPECT_EQ (browser.getPanelBounds(), c.box) << c.width << "x" << c.height << " " << c.anchor.toString();
        // The grid's viewport is the box minus the category column: 120 wide at scale 1 and 60 at
        // scale 0.5.
        EXPECT_EQ (gridViewport (browser).getBounds(),
                   c.box.withTrimmedLeft (c.width == 518 ? 60 : 120)) << c.anchor.toString();
    }
}

TEST_F (CategoryBrowserTest, CategoryColumnSharesItsHeightBelowTheTitle)
{
    const struct
    {
        int width, height;
        juce::Rectangle<int> anchor;
        int columnX, columnWidth, firstY, buttonHeight, lastHeight;
        float corner, scale;
    } cases[] {
        // Scale 1: column 120, band 40, 360 / 9 = 40.
        { 1036, 665, { 300, 40, 200, 30 }, 100, 120, 110, 40, 40, 8.0f, 1.0f },
        // Scale 1051 / 1036: column round (121.74) = 122, band round (40.58) = 41, box
        // round (608.69) x round (405.79) = 609 x 406 at x 300 + (200 - 609) / 2 = 96;
        // 406 - 41 = 365 = 8 x 40 + 45.
        { 1051, 675, { 300, 40, 200, 30 }, 96, 122, 111, 40, 45, 406 * 0.02f, 1051.0f / 1036.0f },
        // Scale 0.5: box 300 x 200, column 60, band 20, 180 / 9 = 20.
        { 518, 400, { 150, 20, 100, 15 }, 50, 60, 55, 20, 20, 4.0f, 0.5f },
    };

    for (const auto& c : cases)
    {
        show (c.width, c.height, c.anchor);
        const auto buttons = categoryButtons (browser);
        ASSERT_EQ (texts (buttons), PresetCategories::list());

        // Buttons stack with no gaps, starting below the title band. At scale 1: 70 + 40 = 110,
        // and nine buttons of 40 reach 470, the box's bottom. At other scales the last button
        // takes what is left over.
        auto y = c.firstY;
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            const auto last = i + 1 == buttons.size();
            const auto height = last ? c.lastHeight : c.buttonHeight;
            EXPECT_EQ (buttons[i]->getBounds(), juce::Rectangle<int> (c.columnX, y, c.columnWidth, height))
                << c.width << " " << i;
            y += height;

            // Only the first button is connected on top as well as below. Every button is
            // connected on its bottom edge.
            EXPECT_EQ (buttons[i]->getConnectedEdgeFlags(),
                       i == 0 ? juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom : juce::Button::ConnectedOnBottom);
            EXPECT_FALSE (static_cast<bool> (buttons[i]->getProperties()["roundTL"]));
            // Only the last category button rounds its bottom-left corner, matching the box's
            // rounded lower-left corner. No button rounds a top or right corner.
            EXPECT_EQ (static_cast<bool> (buttons[i]->getProperties()["roundBL"]), last);
            EXPECT_FALSE (buttons[i]->getProperties().contains ("roundTR"));
            EXPECT_FALSE (buttons[i]->getWantsKeyboardFocus());
        }
        // Confirms the column fills the box down to its bottom edge with no gap.
        EXPECT_EQ (y, browser.getPanelBounds().getBottom()) << c.width;

        auto* look = dynamic_cast<quor::CategoryBrowser::GridButtonLookAndFeel*> (&buttons[0]->getLookAndFeel());
        ASSERT_NE (look, nullptr);
        // The corner size is 2% of the box height: 400 x 0.02 = 8, and 200 x 0.02 = 4.
        EXPECT_FLOAT_EQ (look->cornerSize, c.corner);
        EXPECT_FLOAT_EQ (look->scale, c.scale);
        // The column's look draws its lines in presetColour. The grid's look, checked in the next
        // test, draws them in boxColour.
        EXPECT_EQ (look->lineColour, presetColour);
    }
}

TEST_F (CategoryBrowserTest, GridHasThreeColumnsOfCellsInsideTheScrollBarAllowance)
{
    showDefault();

    // Viewport 480 wide, less the allowance of 10: cells 470 / 3 = 156 by round (35.1) = 35;
    // 102 presets in 34 rows.
    auto& viewport = gridViewport (browser);
    // Width 480 - 10 = 470. The height is 102 presets / 3 = 34 rows, and 34 x 35 = 1190.
    EXPECT_EQ (viewport.getViewedComponent()->getBounds(), juce::Rectangle<int> (0, 0, 470, 1190));
    EXPECT_TRUE (viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (viewport.isHorizontalScrollBarShown());
    EXPECT_EQ (viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId), accent);
    EXPECT_EQ (viewport.getVerticalScrollBar().findColour (juce::ScrollBar::trackColourId), juce::Colour (0x00000000));

    const auto buttons = gridButtons (browser);
    ASSERT_EQ (buttons.size(), 102u);
    for (int k : { 0, 1, 2, 3, 100, 101 })
    {
        // Cell k sits in column k % 3 and row k / 3. For example, k = 100 gives (156, 1155).
        EXPECT_EQ (buttons[(size_t) k]->getBounds(), juce::Rectangle<int> ((k % 3) * 156, (k / 3) * 35, 156, 35)) << k;
        // Cells in the first two columns draw a right-hand line, and the third column does not.
        // Every cell draws a bottom line.
        EXPECT_EQ (buttons[(size_t) k]->getConnectedEdgeFlags(),
                   k % 3 == 2 ? juce::Button::ConnectedOnBottom
                              : juce::Button::ConnectedOnRight | juce::Button::ConnectedOnBottom) << k;
    }

    auto* look = dynamic_cast<quor::CategoryBrowser::GridButtonLookAndFeel*> (&buttons[0]->getLookAndFeel());
    ASSERT_NE (look, nullptr);
    EXPECT_EQ (look->lineColour, boxColour);

    // A category shorter than the viewport keeps the grid at the viewport's height.
    click (category ("Other"));
    // Other fills one row of 35, but the grid still takes the viewport's full 400 height.
    EXPECT_EQ (viewport.getViewedComponent()->getHeight(), 400);
}

TEST_F (CategoryBrowserTest, EachCategoryShowsItsPresetsByDisplayName)
{
    showDefault();
    // These four presets belong to no category, so they appear only under All.
    const juce::StringArray unlisted { "Destroyed Bass", "Dire Depths", "Mistery Bell", "Initial Preset" };

    const struct { const char* category; int count; const char* first; } cases[] {
        { "All", 102, "Initial Preset" }, { "Bass", 11, "Aggressive Bass" }, { "Pad", 12, "Aerial Strings" },
        { "Lead", 33, "Aggression" }, { "Keys", 13, "Calming Keys" }, { "Pluck", 9, "CyberPluck" },
        { "Bell", 10, "Additive Bell" }, { "Percussion", 7, "Bright Perc" }, { "Other", 3, "Organic Saw" },
    };

    for (const auto& c : cases)
    {
        click (category (c.category));
        const auto shown = texts (gridButtons (browser));
        EXPECT_EQ (browser.getCurrentCategory(), c.category);
        EXPECT_EQ (shown.size(), c.count) << c.category;
        EXPECT_EQ (shown[0], c.first) << c.category;

        const auto isAll = juce::String (c.category) == "All";
        for (const auto& name : unlisted)
            EXPECT_EQ (shown.contains (name), isAll) << c.category << " " << name;
        if (isAll)
        {
            EXPECT_EQ (shown.indexOf ("Initial Preset"), 0);
            // All also lists these presets, including ones whose names begin with a digit or a
            // lower-case letter.
            for (const auto* name : { "Ethereal Keys", "888 Organ", "pluck.exe", "Ambiant bell" })
                EXPECT_TRUE (shown.contains (name)) << name;
        }
    }
}

TEST_F (CategoryBrowserTest, ChosenCategoryAndCurrentPresetAreHighlighted)
{
    // The preset is loaded before opening, so the highlight comes from the manager's current
    // preset.
    manager().loadPreset ("Slap_Bass");
    showDefault();
    click (category ("Bass"));

    for (auto* button : categoryButtons (browser))
    {
        const auto chosen = button->getButtonText() == "Bass";
        EXPECT_EQ (buttonColour (*button), chosen ? accent : columnColour) << button->getButtonText();
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId),
                   chosen ? juce::Colour (0xFFFFFFFF) : juce::Colour (0xFF8A9199));
    }
    for (auto* button : gridButtons (browser))
    {
        const auto current = button->getButtonText() == "Slap Bass";
        EXPECT_EQ (buttonColour (*button), current ? accent : presetColour) << button->getButtonText();
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId),
                   current ? juce::Colour (0xFFFFFFFF) : juce::Colour (0xFFCECECC));
    }

    // Only names are compared: a modified preset stays highlighted, a file's name matches nothing.
    manager().setDirty (true);
    // Highlights are recomputed when the browser opens, so each change is followed by open()
    // before checking colours.
    browser.open();
    EXPECT_EQ (buttonColour (*preset ("Slap Bass")), accent);

    // Saving makes the current preset's name the saved file's name, so no cell is highlighted
    // after reopening.
    ASSERT_TRUE (manager().savePreset (folder.getChildFile ("Slap_Bass2.kvprst")));
    browser.open();
    for (auto* button : gridButtons (browser))
        EXPECT_EQ (buttonColour (*button), presetColour) << button->getButtonText();
}

TEST_F (CategoryBrowserTest, CategoryClickOnlyChangesTheGrid)
{
    showDefault();
    auto& viewport = gridViewport (browser);
    // Scrolling down first makes it visible when a category click resets the view to the top.
    viewport.setViewPosition (0, 300);
    ASSERT_EQ (viewport.getViewPositionY(), 300);
    resetCounts();
    // A snapshot of the state, taken with the counters reset, so the test can show that a category
    // click loads nothing and changes no state.
    const auto before = stateText();

    click (category ("Pad"));

    EXPECT_EQ (browser.getCurrentCategory(), "Pad");
    EXPECT_EQ (gridButtons (browser).size(), 12u);
    EXPECT_EQ (viewport.getViewPositionY(), 0);
    // Choosing a category only changes what the grid shows. The manager's filter stays empty.
    EXPECT_EQ (manager().getCategoryFilter(), "");
    EXPECT_EQ (stateText(), before);
    EXPECT_EQ (presetChanges, 0);
    EXPECT_TRUE (browser.isVisible());

    // The next opening shows the manager's filter again.
    browser.setVisible (false);
    browser.open();
    EXPECT_EQ (browser.getCurrentCategory(), "All");
}

TEST_F (CategoryBrowserTest, PresetClickSetsTheFilterLoadsAndHides)
{
    // listName is the manager's name, and displayName is the text shown on the grid. Choosing from
    // All leaves the filter empty, while choosing from Bass sets it to Bass.
    const struct { const char* category; const char* displayName; const char* listName; const char* filter; } cases[] {
        { "All", "888 Organ", "_888_Organ", "" },
        { "Bass", "Slap Bass", "Slap_Bass", "Bass" },
    };

    for (const auto& c : cases)
    {
        showDefault();
        click (category (c.category));
        resetCounts();
        selected.clear();

        click (preset (c.displayName));

        EXPECT_EQ (manager().getCategoryFilter(), c.filter);
        EXPECT_EQ (manager().getCurrentPreset(), c.listName);
        // Exactly one preset change and one callback carrying the manager's name, not the shown
        // text.
        EXPECT_EQ (presetChanges, 1);
        EXPECT_EQ (selected, juce::StringArray { c.listName });
        EXPECT_FALSE (browser.isVisible());

        browser.open();
        // Reopening shows the category that was picked, because the manager's filter now matches
        // it.
        EXPECT_EQ (browser.getCurrentCategory(), c.category);
        EXPECT_EQ (buttonColour (*preset (c.displayName)), accent);
    }
}

TEST_F (CategoryBrowserTest, KeysCloseOrStepAndTheBrowserFollowsTheFilter)
{
    const auto noMods = juce::ModifierKeys();
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

    // Plain Escape hides the browser. Plain left and right step the manager's preset, and the
    // browser follows the step. From Wobble_bass, the last Bass preset, right lands on
    // Aerial_Strings under Pad. Left from Aggressive_Bass, the first Bass preset, lands on Pew
    // under Other. With no filter, a step stays within All. Shift, Ctrl, Alt and plain letters are
    // not handled and change nothing.
    const struct
    {
        int key;
        juce::ModifierKeys mods;
        const char* filter;
        const char* start;
        bool handled, visible;
        const char* preset;
        const char* shownCategory;
        const char* highlighted;
    } cases[] {
        { juce::KeyPress::escapeKey, noMods, "", "Kick", true, false, "Kick", "All", "" },
        { juce::KeyPress::escapeKey, shift, "", "Kick", false, true, "Kick", "All", "" },
        { juce::KeyPress::rightKey, noMods, "Bass", "Wobble_bass", true, true, "Aerial_Strings", "Pad", "Aerial Strings" },
        { juce::KeyPress::leftKey, noMods, "Bass", "Aggressive_Bass", true, true, "Pew", "Other", "Pew" },
        { juce::KeyPress::leftKey, noMods, "", "Additive_Bell", true, true, "_888_Organ", "All", "888 Organ" },
        { juce::KeyPress::rightKey, noMods, "Bass", "Slap_Bass", true, true, "Wobble_bass", "Bass", "Wobble bass" },
        { juce::KeyPress::rightKey, ctrl, "Bass", "Slap_Bass", false, true, "Slap_Bass", "Bass", "" },
        { juce::KeyPress::leftKey, alt, "", "Kick", false, true, "Kick", "All", "" },
        { 'a', noMods, "", "Kick", false, true, "Kick", "All", "" },
    };

    for (const auto& c : cases)
    {
        manager().loadPreset (c.start);
        manager().setCategoryFilter (c.filter);
        showDefault();
        gridViewport (browser).setViewPosition (0, 100);

        const auto handled = browser.keyPressed (juce::KeyPress (c.key, c.mods, 0));

        const auto label = juce::String (c.key) + " " + c.start;
        EXPECT_EQ (handled, c.handled) << label;
        EXPECT_EQ (browser.isVisible(), c.visible) << label;
        EXPECT_EQ (manager().getCurrentPreset(), c.preset) << label;
        EXPECT_EQ (browser.getCurrentCategory(), c.shownCategory) << label;

        // Checked only when the browser stays open. In that case the new preset's cell must be
        // highlighted.
        if (c.handled && c.visible)
        {
            EXPECT_EQ (gridViewport (browser).getViewPositionY(), 0) << label;
            auto* current = preset (c.highlighted);
            ASSERT_NE (current, nullptr) << label;
            EXPECT_EQ (buttonColour (*current), accent) << label;
        }
    }
}

TEST_F (CategoryBrowserTest, ClickOutsideTheBoxHidesItAndInsideDoesNot)
{
    // The box is (100, 70, 600, 400), so (699, 469) is its last pixel inside. x 700 and y 470 are
    // the first pixels outside it.
    const struct { juce::Point<int> point; bool staysOpen; } cases[] {
        { { 110, 80 }, true },   // the title
        { { 699, 469 }, true },  // the box's last pixel
        { { 50, 50 }, false },
        { { 700, 100 }, false }, // just right of the box
        { { 300, 470 }, false }, // just below it
    };

    for (const auto& c : cases)
    {
        showDefault();
        browser.mouseDown (mouseDownAt (browser, c.point));
        EXPECT_EQ (browser.isVisible(), c.staysOpen) << c.point.toString();
    }
}

//==============================================================================
juce::Image snapshot (juce::Component& component)
{
    // The snapshot includes child components. It is converted to ARGB so that getPixelAt reports
    // alpha.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
}

TEST_F (CategoryBrowserTest, PaintsOnlyTheBoxWithItsColumnGridAndLines)
{
    // Pew belongs to Other, so after choosing Other its cell is the highlighted one.
    manager().loadPreset ("Pew");
    showDefault();
    click (category ("Other"));
    const auto image = snapshot (browser);

    // Box (100, 70, 600, 400); column 120 wide; grid from x 220, cells 156 x 35, one row.
    const struct { int x, y; juce::Colour colour; const char* what; } cases[] {
        { 50, 50, juce::Colour (0x00000000), "outside the box" },
        { 699, 70, boxColour, "square top-right corner" },
        { 205, 90, columnColour, "column beside the title" },
        { 215, 450, accent, "chosen category" },
        { 215, 149, presetColour, "line under a category button" },
        { 370, 80, presetColour, "preset button" },
        { 375, 80, boxColour, "line right of a cell" },
        { 300, 104, boxColour, "line under a cell" },
        { 682, 80, accent, "current preset" },
        { 220, 300, presetColour, "divider below the grid" },
        { 400, 300, boxColour, "box below the grid" },
    };
    // Cells span x 220 to 375, 376 to 531 and 532 to 687, so x 375 is the first cell's right line
    // and x 682 is in the third cell. y 104 = 70 + 35 - 1 is the cells' bottom line. y 149 is the
    // last pixel of the first category button.
    for (const auto& c : cases)
        EXPECT_EQ (image.getPixelAt (c.x, c.y).getARGB(), c.colour.getARGB()) << c.what;

    // The left corners are rounded (the last category button's bottom line runs to the edge).
    EXPECT_LT (image.getPixelAt (100, 70).getAlpha(), 128);
    EXPECT_LT (image.getPixelAt (100, 467).getAlpha(), 128);

    // The title is drawn in the band above the category buttons.
    auto titlePixels = 0;
    // The band above the category buttons is 40 high, and the title starts after a 12-pixel pad.
    for (int y = 70; y < 110; ++y)
        for (int x = 112; x < 200; ++x)
            titlePixels += image.getPixelAt (x, y).getRed() > 0x80 ? 1 : 0;
    EXPECT_GT (titlePixels, 50);
}

TEST_F (CategoryBrowserTest, GridButtonsRoundOnlyTheCornersAskedForAndTintOnHover)
{
    // A stand-alone look whose line colour is 0xFF102030, so lines can be told apart from
    // presetColour.
    quor::CategoryBrowser::GridButtonLookAndFeel look (juce::Colour (0xFF102030));
    juce::TextButton button;
    button.setSize (60, 20);

    const auto draw = [&] (bool highlighted)
    {
        juce::Image image (juce::Image::ARGB, 60, 20, true);
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, presetColour, highlighted, false);
        return image;
    };

    const auto near = [] (juce::Colour actual, juce::Colour expected)
    {
        const auto close = [] (int a, int b) { return std::abs (a - b) <= 3; };
        return close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
            && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue());
    };

    // With no round properties set, all four corners stay square and filled.
    auto plain = draw (false);
    EXPECT_TRUE (near (plain.getPixelAt (0, 0), presetColour));
    EXPECT_TRUE (near (plain.getPixelAt (59, 19), presetColour));

    const auto hovered = draw (true).getPixelAt (30, 10);
    // Hover blends 10% toward white: 0x2D + (255 - 0x2D) x 0.1 = 66 for red.
    EXPECT_NEAR (hovered.getRed(), 0x2D + (255 - 0x2D) * 0.1, 1.5);
    EXPECT_NEAR (hovered.getBlue(), 0x3E + (255 - 0x3E) * 0.1, 1.5);

    // Only the corners named by these properties are rounded; the other two stay square.
    button.getProperties().set ("roundTR", true);
    button.getProperties().set ("roundBL", true);
    auto rounded = draw (false);
    EXPECT_LT (rounded.getPixelAt (59, 0).getAlpha(), 128);
    EXPECT_LT (rounded.getPixelAt (0, 19).getAlpha(), 128);
    EXPECT_TRUE (near (rounded.getPixelAt (0, 0), presetColour));
    EXPECT_TRUE (near (rounded.getPixelAt (59, 19), presetColour));

    button.getProperties().clear();
    // Right and bottom connections draw one-pixel lines in the look's line colour, at the last
    // column and the last row.
    button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight | juce::Button::ConnectedOnBottom);
    auto lined = draw (false);
    EXPECT_EQ (lined.getPixelAt (59, 10), juce::Colour (0xFF102030));
    EXPECT_EQ (lined.getPixelAt (30, 19), juce::Colour (0xFF102030));
    EXPECT_TRUE (near (lined.getPixelAt (0, 10), presetColour)); // ConnectedOnLeft draws no line
    EXPECT_TRUE (near (lined.getPixelAt (30, 0), presetColour));
}

TEST_F (CategoryBrowserTest, GridButtonTextIsFourteenTimesTheScaleInsideItsIndents)
{
    // yIndent = round (4 s); corner = min (w, h) / 2; font height 14 s, fh = round (0.6 x 14 s);
    // an indent = round (min (fh, corner / (4 connected, else 2) + 2 s)).
    const auto right = juce::Button::ConnectedOnRight | juce::Button::ConnectedOnBottom;
    const struct { float scale; int width, height, edges, yIndent, left, right; } cases[] {
        { 1.0f, 156, 35, right, 4, 8, 6 },                         // fh 8; 17 / 2 + 2 = 10, 17 / 4 + 2 = 6
        { 2.0f, 312, 70, right, 8, 17, 12 },                       // fh 17; 35 / 2 + 4 = 21, 35 / 4 + 4 = 12
        { 1.0f, 40, 14, juce::Button::ConnectedOnLeft, 4, 3, 5 },  // 7 / 4 + 2 = 3, 7 / 2 + 2 = 5
        { 0.5f, 78, 18, 0, 2, 4, 4 },                              // fh 4; 9 / 2 + 1 = 5
    };
    const juce::Colour text { 0xFFCECECC };
    for (const auto& c : cases)
    {
        quor::CategoryBrowser::GridButtonLookAndFeel look (boxColour);
        look.scale = c.scale;
        juce::TextButton button ("Electric Piano of the Seventies");
        button.setColour (juce::TextButton::textColourOffId, text);
        button.setConnectedEdges (c.edges);
        button.setSize (c.width, c.height);

        // The reference draws the same text with drawFittedText on at most two lines, centred
        // left, inside the computed indents. Exact pixel equality shows that the font height and
        // the text rectangle match.
        const auto drawn = UiTest::paintInto (c.width, c.height, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
        const auto expected = UiTest::paintInto (c.width, c.height, [&] (juce::Graphics& g) {
            g.setFont (juce::Font (14.0f * c.scale));
            g.setColour (text);
            g.drawFittedText (button.getButtonText(), c.left, c.yIndent, c.width - c.left - c.right, c.height - 2 * c.yIndent,
                              juce::Justification::centredLeft, 2);
        });
        // Makes sure some text is drawn, so two blank images can't pass the comparison.
        EXPECT_FALSE (UiTest::inkBounds (drawn).isEmpty()) << c.width;
        EXPECT_EQ (UiTest::differingPixels (drawn, expected), 0) << c.scale << ": " << c.width << " x " << c.height;
    }
}

TEST_F (CategoryBrowserTest, GridButtonTextTakesTheToggleColourAndHalfItsAlphaWhenDisabled)
{
    quor::CategoryBrowser::GridButtonLookAndFeel look (boxColour);
    look.scale = 3.0f;   // strokes wide enough to cover whole pixels
    juce::Component parent;
    juce::TextButton button ("Bass");
    parent.addAndMakeVisible (button);
    button.setSize (300, 105);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFFF0000));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFF00FF00));

    // The colour of the most opaque ink.
    const auto ink = [&] {
        const auto image = UiTest::paintInto (300, 105, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
        juce::Colour strongest;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                    strongest = image.getPixelAt (x, y);
        return strongest;
    };

    // Untoggled text uses textColourOffId. Toggling switches it to textColourOnId.
    EXPECT_EQ (ink(), juce::Colour (0xFFFF0000));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (ink(), juce::Colour (0xFF00FF00));

    // 255 x 0.5 rounds to 128; the parent's state counts.
    button.setEnabled (false);
    EXPECT_EQ (ink().getAlpha(), 0x80);
    EXPECT_GT (ink().getGreen(), 0xF0);
    button.setEnabled (true);
    parent.setEnabled (false);
    EXPECT_EQ (ink().getAlpha(), 0x80);
    parent.removeChildComponent (&button);
}

TEST_F (CategoryBrowserTest, TitleIsBoldAtSixteenTimesTheScaleInTheBandAboveTheCategories)
{
    // The title's rectangle: (px + pad, py, categoryWidth - 2 pad, headerHeight), pad = round (12 s).
    UiTest::DefaultLook<> look;   // the editor's look: a bold font is Lato Bold
    // Title rectangles: at scale 0.5 the box x is 50, so 50 + 6 = 56, and the width is 60 - 12 =
    // 48. At scale 2 the box is 1200 wide at 600 + (400 - 1200) / 2 = 0? No: at x 200, so 200 + 24
    // = 224, and the width is 240 - 48 = 192.
    const struct { int width, height; juce::Rectangle<int> anchor, title; float scale; } cases[] {
        { 1036, 665, { 300, 40, 200, 30 }, { 112, 70, 96, 40 }, 1.0f },
        { 518, 400, { 150, 20, 100, 15 }, { 56, 35, 48, 20 }, 0.5f },
        { 2072, 1330, { 600, 80, 400, 60 }, { 224, 140, 192, 80 }, 2.0f },
    };
    for (const auto& c : cases)
    {
        show (c.width, c.height, c.anchor);
        // Only the browser's own paint runs, without its children, so the title band is drawn only
        // by paint().
        const auto drawn = UiTest::paintInto (c.width, c.height, [&] (juce::Graphics& g) { browser.paint (g); });
        const auto expected = UiTest::paintInto (c.width, c.height, [&] (juce::Graphics& g) {
            g.setColour (columnColour);
            g.fillRect (c.title);
            g.setColour (juce::Colour (0xFFCECECC));
            g.setFont (juce::Font (16.0f * c.scale, juce::Font::bold));
            g.drawText ("PRESETS", c.title, juce::Justification::centredLeft, true);
        });
        // Only the title rectangle is compared, because the reference draws nothing else.
        const auto inTitle = [&c] (const juce::Image& image) { return image.getClippedImage (c.title); };
        // Requires visible ink, so an empty title can't match an empty reference.
        EXPECT_GT (UiTest::countWhere (inTitle (drawn), [] (juce::Colour p) { return p.getRed() > 0x80; }), 20) << c.width;
        EXPECT_EQ (UiTest::differingPixels (inTitle (drawn), inTitle (expected)), 0) << c.width;
    }
}
} // namespace
