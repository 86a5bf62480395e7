#pragma once

#include "processor/presets/PresetCategories.h"
#include "ui/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor
{
class PresetManager;

// What the preset combo box opens in place of its menu. The component covers the
// whole top-level window; its panel (getPanelBounds) hangs from the anchor, or
// stands on it where the window has no room below, and scales with the window.
// rebuildCategoryButtons fills the left column, rebuildPresetGrid the scrolling
// three-column grid of the shown category, the current preset highlighted.
// Choosing a preset filters the manager by the shown category before loading it,
// then closes the browser, as Escape and a click beside the panel do; the arrow
// keys step through the presets with the manager's own previous and next.
class CategoryBrowser : public juce::Component
{
public:
    // Buttons with only the corners they ask for rounded (StylingProperties::roundTL
    // and its siblings) and one-pixel lines on their connected edges.
    class GridButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit GridButtonLookAndFeel (juce::Colour lineColour);

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool isHighlighted, bool isDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

        juce::Colour lineColour;
        float cornerSize = 8.0f;
        float scale = 1.0f;
    };

    explicit CategoryBrowser (PresetManager& manager);
    ~CategoryBrowser() override;

    // The combo box's rectangle in this component's coordinates; lays the browser out.
    void setAnchorBounds (juce::Rectangle<int> anchor);
    // Shows the browser on the manager's filter category (or "All") and takes the focus.
    void open();

    juce::Rectangle<int> getPanelBounds() const { return panelBounds; }
    juce::String getCurrentCategory() const { return currentCategory; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    std::function<void (const juce::String&)> onPresetSelected;

private:
    void rebuildCategoryButtons();
    void rebuildPresetGrid();
    void selectCategory (const juce::String& category);
    void presetClicked (const juce::String& listName);
    void colourCategoryButtons();
    void layoutCategoryButtons (int x, int y, int width, int height);
    juce::StringArray presetsShown() const;
    juce::String getPresetDisplayName (const juce::String& listName) const;

    PresetManager& presetManager;
    // The grid's lines in the box's colour, the categories' in the panel's.
    GridButtonLookAndFeel gridLookAndFeel { Palette::browserBox };
    GridButtonLookAndFeel categoryLookAndFeel { Palette::panel };
    juce::Rectangle<int> anchorBounds;
    juce::String currentCategory { PresetCategories::all };
    float scale = 1.0f;
    int categoryWidth = 120;
    int headerHeight = 40;
    juce::OwnedArray<juce::TextButton> categoryButtons;
    juce::OwnedArray<juce::TextButton> presetButtons;
    juce::Rectangle<int> panelBounds;
    juce::Viewport viewport;
    juce::Component gridContent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryBrowser)
};
} // namespace quor
