/*
 * Shows a preset browser panel inside a larger overlay component: a column of category buttons on
 * the left and a scrolling three-column grid of preset buttons on the right. open reads the
 * manager's category filter and rebuilds the buttons; resized derives a scale from the overlay
 * size, places the panel next to the anchor rectangle, and rebuilds the grid each time. Choosing a
 * category recolours the column and rebuilds the grid. Clicking a preset saves the shown category
 * as the manager's filter, loads the preset, reports it through onPresetSelected and hides the
 * overlay; outside clicks and Escape also hide it, and the left and right arrow keys step through
 * presets.
 */
#include "ui/presets/CategoryBrowser.h"

#include "processor/presets/PresetManager.h"
#include "resources/BinaryData.h"
#include "ui/Palette.h"
#include "ui/StylingProperties.h"

namespace quor
{
namespace
{
void setColours (juce::TextButton& button, bool selected, juce::Colour normal, juce::Colour normalText)
{
    // A selected button takes the accent and bright text, whatever normal colours are passed in.
    button.setColour (juce::TextButton::buttonColourId, selected ? Palette::accent : normal);
    button.setColour (juce::TextButton::textColourOffId, selected ? Palette::brightText : normalText);
}

void makeUnfocusable (juce::Component& component)
{
    // Buttons never take focus, so the browser keeps it and keyPressed goes on receiving Escape
    // and the arrow keys.
    component.setWantsKeyboardFocus (false);
    component.setMouseClickGrabsKeyboardFocus (false);
}

bool noModifiers (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Any shift, ctrl or alt modifier makes keyPressed decline the key.
    return ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
}
} // namespace

//==============================================================================
CategoryBrowser::GridButtonLookAndFeel::GridButtonLookAndFeel (juce::Colour line)
    : lineColour (line)
{
}

void CategoryBrowser::GridButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                  const juce::Colour& backgroundColour,
                                                                  bool isHighlighted, bool isDown)
{
    const auto& properties = button.getProperties();
    // A corner whose property is missing counts as not rounded, so it is drawn square.
    const auto rounded = [&properties] (const char* corner) { return static_cast<bool> (properties.getWithDefault (corner, false)); };

    const auto width = button.getWidth();
    const auto height = button.getHeight();

    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), cornerSize, cornerSize,
                               rounded (StylingProperties::roundTL), rounded (StylingProperties::roundTR), rounded (StylingProperties::roundBL), rounded (StylingProperties::roundBR));

    g.setColour (backgroundColour);
    g.fillPath (shape);

    if (isHighlighted || isDown)
    {
        // The tint is painted over the fill, so hover and press lighten whatever background colour
        // the button has.
        g.setColour (Palette::browserButtonTint);
        g.fillPath (shape);
    }

    // Top, right and bottom connected edges get a 1 px line in lineColour, forming the grid's
    // dividers; a left connection draws nothing.
    g.setColour (lineColour);
    if (button.isConnectedOnTop())
        g.fillRect (0, 0, width, 1);
    if (button.isConnectedOnRight())
        g.fillRect (width - 1, 0, 1, height);
    if (button.isConnectedOnBottom())
        g.fillRect (0, height - 1, width, 1);
}

void CategoryBrowser::GridButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Text size follows the browser's scale: 14 px at scale 1, 7 px at scale 0.5.
    const juce::Font font (14.0f * scale);
    g.setFont (font);

    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    g.setColour (colour);

    // Each side's indent is the smaller of 60% of the font height and a quarter (connected) or
    // half (free) of half the shorter side, plus 2 px scaled; integer division applies first. For
    // a 200 by 45 button at scale 1, corner is 22 and fontHeight 8, so a free side gets min(8, 13)
    // = 8 and a connected side min(8, 7) = 7.
    const auto yIndent = juce::roundToInt (4.0f * scale);
    const auto corner = juce::jmin (button.getWidth(), button.getHeight()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto indent = [&] (bool connected)
    {
        return juce::roundToInt (juce::jmin (static_cast<float> (fontHeight),
                                             static_cast<float> (corner / (connected ? 4 : 2)) + 2.0f * scale));
    };
    const auto leftIndent = indent (button.isConnectedOnLeft());
    const auto rightIndent = indent (button.isConnectedOnRight());

    const auto textWidth = button.getWidth() - leftIndent - rightIndent;
    // When the indents use up the whole width, no text is drawn; otherwise the name is fitted into
    // at most two lines.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - 2 * yIndent,
                          juce::Justification::centredLeft, 2);
}

//==============================================================================
CategoryBrowser::CategoryBrowser (PresetManager& manager)
    : presetManager (manager)
{
    // Keyboard focus is needed for keyPressed; staying on top keeps the overlay above its
    // siblings.
    setWantsKeyboardFocus (true);
    setAlwaysOnTop (true);

    // Passing false leaves gridContent owned by this class; the destructor detaches it before the
    // members are destroyed.
    viewport.setViewedComponent (&gridContent, false);
    // Only a vertical bar is allowed; the grid is always sized to the viewport's width.
    viewport.setScrollBarsShown (true, false, false, false);

    auto& scrollBar = viewport.getVerticalScrollBar();
    scrollBar.setColour (juce::ScrollBar::thumbColourId, Palette::accent);
    scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);

    addAndMakeVisible (viewport);
    // The buttons exist before the first layout, so resized can place them.
    rebuildCategoryButtons();
}

CategoryBrowser::~CategoryBrowser()
{
    viewport.setViewedComponent (nullptr, false);
}

void CategoryBrowser::setAnchorBounds (juce::Rectangle<int> anchor)
{
    anchorBounds = anchor;
    // The panel's position depends on the anchor, so a new anchor triggers an immediate layout.
    resized();
}

void CategoryBrowser::open()
{
    setVisible (true);
    grabKeyboardFocus();

    const auto filter = presetManager.getCategoryFilter();
    // An empty filter means every category, so the browser opens on "All".
    currentCategory = filter.isNotEmpty() ? filter : PresetCategories::all;

    // The buttons are rebuilt on every open so they match the manager's current category list and
    // the selection just read.
    rebuildCategoryButtons();
    resized();
}

//==============================================================================
void CategoryBrowser::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // The scale is the smaller ratio to a 1036 by 665 reference: a 518 by 665 overlay gets 0.5,
    // giving a 300 by 200 panel, a 60 px column and a 20 px header.
    scale = juce::jmin (static_cast<float> (width) / 1036.0f, static_cast<float> (height) / 665.0f);
    categoryWidth = juce::roundToInt (120.0f * scale);
    headerHeight = juce::roundToInt (40.0f * scale);
    const auto pw = juce::roundToInt (600.0f * scale);
    const auto ph = juce::roundToInt (400.0f * scale);

    // Centred under the anchor, kept from the left edge and then from the right one.
    auto x = anchorBounds.getX() + (anchorBounds.getWidth() - pw) / 2;
    // The left clamp applies first and the right clamp second, so when the panel is wider than the
    // overlay the right clamp wins and x goes negative.
    if (x < 0)
        x = 0;
    if (x + pw > width)
        x = width - pw;

    // Below the anchor, or above it when the box would not fit below.
    auto y = anchorBounds.getBottom();
    // With the anchor's bottom at 500, a 400 px panel and a 665 px overlay, 900 overflows, so the
    // panel moves to 400 above the anchor's top, held at 0 or below.
    if (y + ph > height)
        y = juce::jmax (0, anchorBounds.getY() - ph);

    panelBounds = { x, y, pw, ph };

    // Both looks share the corner size (2% of panel height) and the scale that the drawing code
    // reads.
    for (auto* look : { &gridLookAndFeel, &categoryLookAndFeel })
    {
        look->cornerSize = static_cast<float> (ph) * 0.02f;
        look->scale = scale;
    }

    // The column and header are capped by the panel's size so they never overflow it at tiny
    // scales.
    const auto columnWidth = juce::jmin (pw, categoryWidth);
    const auto band = juce::jmin (ph, headerHeight);

    if (categoryButtons.isEmpty())
        rebuildCategoryButtons();

    // Category buttons start below the header band, which holds the title.
    layoutCategoryButtons (x, y + band, columnWidth, ph - band);
    viewport.setBounds (x + columnWidth, y, pw - columnWidth, ph);
    // Cell sizes depend on the viewport's width, so the grid is rebuilt on every layout.
    rebuildPresetGrid();
}

// The category buttons share the column below the title; the last takes what remains.
void CategoryBrowser::layoutCategoryButtons (int x, int y, int width, int height)
{
    const auto n = categoryButtons.size();
    if (n == 0)
        return;

    // With 300 px and 7 buttons each gets 42 px and the last gets the remaining 48 px.
    const auto buttonHeight = height / n;
    auto remaining = height;

    for (int i = 0; i < n; ++i)
    {
        auto* button = categoryButtons[i];
        const auto last = i == n - 1;
        const auto h = last ? remaining : juce::jmin (buttonHeight, remaining);

        // height - remaining is the running offset of the next button's top.
        button->setBounds (x, y + height - remaining, width, h);
        // Only the first button is connected on top, so it alone draws a top line; every button
        // draws its bottom line.
        button->setConnectedEdges (i == 0 ? juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom
                                          : juce::Button::ConnectedOnBottom);
        button->getProperties().set (StylingProperties::roundTL, false);
        // Only the last button's bottom-left corner is rounded, matching the panel's rounded left
        // corners; the right corners are never set, so they stay square.
        button->getProperties().set (StylingProperties::roundBL, last);

        remaining -= h;
    }
}

void CategoryBrowser::paint (juce::Graphics& g)
{
    const auto box = panelBounds.toFloat();
    const auto corner = box.getHeight() * 0.02f;

    juce::Path shape;
    // Only the left corners are rounded; the right side, where the grid sits, is square.
    shape.addRoundedRectangle (box.getX(), box.getY(), box.getWidth(), box.getHeight(), corner, corner,
                               true, false, true, false);
    g.setColour (Palette::browserBox);
    g.fillPath (shape);

    juce::Path outline;
    outline.addRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, juce::jmax (box.getWidth() - 1.0f, 0.0f),
                                 juce::jmax (box.getHeight() - 1.0f, 0.0f), corner, corner, true, false, true, false);
    // The outline is stroked in the same colour as the fill, half a pixel inside the box.
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    juce::Path column;
    column.addRoundedRectangle (box.getX(), box.getY(), static_cast<float> (categoryWidth), box.getHeight(),
                                corner, corner, true, false, true, false);
    g.setColour (Palette::browserColumn);
    g.fillPath (column);

    g.setColour (Palette::panel);
    // The divider line marks the column's right edge.
    g.drawVerticalLine (panelBounds.getX() + categoryWidth, box.getY(), box.getBottom());

    const auto pad = juce::roundToInt (12.0f * scale);
    g.setColour (Palette::text);
    g.setFont (juce::Font (16.0f * scale, juce::Font::bold));
    // The title is inset by pad on both sides within the column and vertically centred in the
    // header band.
    g.drawText ("PRESETS",
                juce::Rectangle<int> (panelBounds.getX() + pad, panelBounds.getY(), juce::jmax (0, categoryWidth - 2 * pad),
                                      juce::jmax (0, juce::jmin (panelBounds.getHeight(), headerHeight))),
                juce::Justification::centredLeft, true);
}

//==============================================================================
void CategoryBrowser::rebuildCategoryButtons()
{
    // Clearing the owned array deletes the old buttons, which also removes them from this
    // component.
    categoryButtons.clear();

    for (const auto& category : presetManager.getCategories())
    {
        auto* button = categoryButtons.add (std::make_unique<juce::TextButton> (category));
        button->setLookAndFeel (&categoryLookAndFeel);
        button->setClickingTogglesState (false);
        makeUnfocusable (*button);
        // The category is captured by value, so each button keeps its own name after the loop.
        button->onClick = [this, category] { selectCategory (category); };
        addAndMakeVisible (button);
    }

    colourCategoryButtons();
}

void CategoryBrowser::colourCategoryButtons()
{
    const auto& categories = presetManager.getCategories();
    // Button i is paired with category i of the manager's current list.
    for (int i = 0; i < categoryButtons.size(); ++i)
        setColours (*categoryButtons[i], categories[i] == currentCategory, Palette::browserColumn, Palette::categoryText);
}

void CategoryBrowser::selectCategory (const juce::String& category)
{
    currentCategory = category;
    colourCategoryButtons();
    rebuildPresetGrid();
    // A new category scrolls the grid back to the top.
    viewport.setViewPosition (0, 0);
}

// The presets of the shown category in list order; "All" puts the default preset first,
// and no category shows it.
juce::StringArray CategoryBrowser::presetsShown() const
{
    const auto list = presetManager.getAllPresets();
    const auto defaultName = presetManager.getDefaultPresetName();
    const auto showAll = currentCategory == PresetCategories::all;

    juce::StringArray shown;
    for (const auto& name : list)
    {
        // The default preset is skipped here and re-added at the front only for "All".
        if (name == defaultName)
            continue;

        auto category = presetManager.getCategoryOf (name);
        // A preset with no category is filed under "FX".
        if (category.isEmpty())
            category = "FX";

        if (showAll || category == currentCategory)
            shown.add (name);
    }

    // The default is inserted only when it has a name and really is in the list.
    if (showAll && defaultName.isNotEmpty() && list.contains (defaultName))
        shown.insert (0, defaultName);

    return shown;
}

void CategoryBrowser::rebuildPresetGrid()
{
    presetButtons.clear();
    gridContent.removeAllChildren();

    const auto shown = presetsShown();
    const auto current = presetManager.getCurrentPreset();

    // Room for the vertical bar is kept whether or not it shows.
    const auto scrollBarAllowance = viewport.isVerticalScrollBarShown() ? juce::roundToInt (10.0f * scale) : 0;
    auto contentWidth = viewport.getWidth();
    // The allowance is taken off only while some width remains.
    if (contentWidth - scrollBarAllowance > 0)
        contentWidth -= scrollBarAllowance;

    // A 450 px content width gives 150 px cells, round(33.75) = 34 px tall; 7 presets need (7 + 2)
    // / 3 = 3 rows.
    const auto cellWidth = contentWidth / 3;
    const auto cellHeight = juce::roundToInt (static_cast<float> (cellWidth) * 0.225f);
    const auto rows = (shown.size() + 2) / 3;
    // The content is at least as tall as the viewport, even with few or no presets.
    gridContent.setSize (contentWidth, juce::jmax (rows * cellHeight, viewport.getHeight()));

    for (int k = 0; k < shown.size(); ++k)
    {
        const auto& name = shown[k];
        auto* button = presetButtons.add (std::make_unique<juce::TextButton> (getPresetDisplayName (name)));
        button->setLookAndFeel (&gridLookAndFeel);
        makeUnfocusable (*button);
        setColours (*button, name == current, Palette::panel, Palette::text);
        // Buttons in the third column get no right divider; all buttons draw a bottom line.
        button->setConnectedEdges (k % 3 == 2 ? juce::Button::ConnectedOnBottom
                                              : juce::Button::ConnectedOnRight | juce::Button::ConnectedOnBottom);
        button->setBounds ((k % 3) * cellWidth, (k / 3) * cellHeight, cellWidth, cellHeight);
        button->onClick = [this, name] { presetClicked (name); };
        gridContent.addAndMakeVisible (button);
    }
}

void CategoryBrowser::presetClicked (const juce::String& listName)
{
    // The shown category is stored as the manager's filter before the preset loads.
    presetManager.setCategoryFilter (currentCategory);
    presetManager.loadPreset (listName);

    if (onPresetSelected)
        onPresetSelected (listName);

    // The overlay hides only after the callback has run.
    setVisible (false);
}

// The name of the file the factory preset was made from, without its extension.
juce::String CategoryBrowser::getPresetDisplayName (const juce::String& listName) const
{
    const auto extension = presetManager.getFileExtension();
    // The resource name is the list name plus the extension with dots made underscores: "Pad" with
    // ".preset" gives "Pad_preset".
    const auto resourceName = listName + extension.replaceCharacter ('.', '_');

    if (const auto* original = BinaryData::getNamedResourceOriginalFilename (resourceName.toRawUTF8()))
    {
        const juce::String fileName (juce::CharPointer_UTF8 { original });
        // The extension is dropped case-insensitively; a file name without it is shown whole.
        return fileName.endsWithIgnoreCase (extension) ? fileName.dropLastCharacters (extension.length()) : fileName;
    }

    // Without a matching resource, underscores in the list name become spaces.
    return listName.replaceCharacter ('_', ' ');
}

//==============================================================================
void CategoryBrowser::mouseDown (const juce::MouseEvent& event)
{
    // A click outside the panel closes the overlay; clicks inside fall to the buttons.
    if (! panelBounds.contains (event.getPosition()))
        setVisible (false);
}

bool CategoryBrowser::keyPressed (const juce::KeyPress& key)
{
    if (! noModifiers (key))
        return false;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey)
    {
        setVisible (false);
        return true;
    }

    // Keys other than Escape and the two arrows are passed on unhandled.
    if (code != juce::KeyPress::leftKey && code != juce::KeyPress::rightKey)
        return false;

    if (code == juce::KeyPress::leftKey)
        presetManager.loadPreviousPreset();
    else
        presetManager.loadNextPreset();

    // After stepping, the view switches to the filter's category (or "All"), which also recolours
    // the column, rebuilds the grid and scrolls it to the top.
    const auto filter = presetManager.getCategoryFilter();
    selectCategory (filter.isNotEmpty() ? filter : PresetCategories::all);
    return true;
}
} // namespace quor
