// Draws every control of the looks in its states into one PNG, for people to
// look at: knobs, sliders, operator tabs, combo boxes, preset buttons, the
// waveform menu, the icon glyphs, a message box and a bubble. Fails when the picture
// or any of its cells shows nothing.
//   kelvra_ui_gallery [output.png]
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/BubbleMessageComponent.h"
#include "ui/controls/MessageBox.h"
#include "ui/looks/AdsrLookAndFeel.h"
#include "ui/looks/FontAudioComboBoxLAF.h"
#include "ui/looks/IconGlyphs.h"
#include "ui/looks/UpdateCheckerLookAndFeel.h"

#include <iostream>
#include <utility>
#include <vector>

namespace
{
// Each cell is 120 pixels square plus a 22-pixel caption strip, so a grid of columns by rows needs
// columns * 120 by rows * 142 pixels. The 6 by 7 grid in main makes a 720 by 994 picture.
constexpr int cell = 120, captionHeight = 22;
// blankCells counts a pixel as drawn only when it differs from this exact colour, so anything
// painted in this colour counts as empty.
const juce::Colour panelBackground (0xFF1E252B);

// Owns the picture and the one Graphics context every draw function paints through. It records
// each cell's drawing area so blankCells can check them after all drawing is done.
struct Gallery
{
    // The image is created cleared and then filled with the panel colour, so untouched pixels read
    // as background in blankCells.
    explicit Gallery (int columns, int rows) : image (juce::Image::ARGB, columns * cell, rows * (cell + captionHeight), true), g (image)
    {
        g.fillAll (panelBackground);
    }

    // The drawing area of cell (column, row), with its caption below.
    juce::Rectangle<int> cellArea (int column, int row, const juce::String& caption)
    {
        // Worked example: cell (2, 1) starts at (240, 142) and is 120 by 142. The caption takes
        // the bottom 26 pixels, four more than captionHeight, leaving 120 by 116, and reduced (10)
        // turns that into the drawing area (250, 152, 100, 96).
        juce::Rectangle<int> area (column * cell, row * (cell + captionHeight), cell, cell + captionHeight);
        g.setColour (juce::Colour (0xFF8A949C));
        g.setFont (juce::Font (13.0f));
        g.drawText (caption, area.removeFromBottom (captionHeight + 4), juce::Justification::centred);
        // The recorded area is the one returned here. Callers that widen it with setWidth
        // afterwards still have only this first 100 by 96 part checked by blankCells.
        cells.push_back ({ caption, area.reduced (10) });
        return area.reduced (10);
    }

    // The captions of the cells in which fewer than 1 in 100 pixels differ from the background.
    juce::StringArray blankCells() const
    {
        juce::StringArray blank;
        for (const auto& [caption, area] : cells)
        {
            const auto drawn = UiTest::countWhere (image.getClippedImage (area), [] (juce::Colour c) { return c != panelBackground; });
            // An integer test for under one percent: a 100 by 96 area of 9600 pixels needs at
            // least 96 drawn pixels to count as filled.
            if (drawn * 100 < area.getWidth() * area.getHeight())
                blank.add (caption);
        }
        return blank;
    }

    // Paints with the origin at the area's corner.
    void inArea (juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& paint)
    {
        // Saving the state lets the clip and origin changes below be undone when paint returns.
        // Without it, every later draw would stay clipped to this area and offset by it.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        g.setOrigin (area.getPosition());
        paint (g);
    }

    void component (juce::Rectangle<int> area, juce::Component& c)
    {
        // The component is sized first, so its snapshot has exactly the area's size and is drawn
        // unscaled at the area's top-left corner.
        c.setSize (area.getWidth(), area.getHeight());
        g.drawImageAt (c.createComponentSnapshot (c.getLocalBounds()), area.getX(), area.getY());
    }

    // image is declared before g, so it is constructed first. g is built on it in the
    // constructor's initialiser list, and every draw writes straight into it.
    juce::Image image;
    juce::Graphics g;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> cells;
};

// Fills columns 0 to 4 of rows 0 to 2 with one reused knob. Each row sets a different knobType
// property, or none, and each column hands a fixed proportional position straight to
// drawRotarySlider instead of using the slider's value.
void drawKnobs (Gallery& gallery, CustomLAF& look)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    const char* types[] { nullptr, "carrier", "mod" };
    for (int row = 0; row < 3; ++row)
    {
        // The same knob carries over from row to row, so the property is removed first to keep a
        // row without a type from inheriting the previous row's value.
        knob.getProperties().remove ("knobType");
        if (types[row] != nullptr)
            knob.getProperties().set ("knobType", types[row]);
        for (int column = 0; column < 5; ++column)
        {
            // Columns 0 to 4 give positions 0, 0.25, 0.5, 0.75 and 1. The caption shows the type
            // and the position with two decimals, for example "carrier 0.75".
            const auto position = (float) column / 4.0f;
            const auto area = gallery.cellArea (column, row, juce::String (types[row] ? types[row] : "default") + " " + juce::String (position, 2));
            gallery.inArea (area, [&] (juce::Graphics& g) {
                // The lambda's g has its origin at the area's corner, hence x and y of 0.
                look.drawRotarySlider (g, 0, 0, area.getWidth(), area.getHeight(), position, 0.0f, 1.0f, knob);
            });
        }
    }
}

// Column 5, rows 0 to 2: three sliders captured as snapshots of their own painting. Each gets its
// look-and-feel set explicitly, and the vertical one uses the envelope look.
void drawSliders (Gallery& gallery, CustomLAF& look, AdsrLookAndFeel& adsr)
{
    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    vertical.setLookAndFeel (&adsr);
    vertical.setRange (0.0, 1.0);
    vertical.setValue (0.7);
    vertical.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    gallery.component (gallery.cellArea (5, 0, "envelope slider"), vertical);

    juce::Slider horizontal (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    horizontal.setLookAndFeel (&look);
    horizontal.setRange (0.0, 1.0);
    horizontal.setValue (0.35);
    auto area = gallery.cellArea (5, 1, "horizontal slider");
    // The horizontal slider gets only a 30-pixel strip, centred vertically and spanning the cell's
    // full width.
    gallery.component (area.withSizeKeepingCentre (area.getWidth(), 30), horizontal);

    juce::Slider rotary (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    rotary.setLookAndFeel (&look);
    rotary.setRange (0.0, 10.0, 0.01);
    rotary.setValue (2.5);
    rotary.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    gallery.component (gallery.cellArea (5, 2, "knob with text box"), rotary);
    // Each slider's look-and-feel is cleared before these locals are destroyed.
    for (auto* s : { &vertical, &horizontal, &rotary })
        s->setLookAndFeel (nullptr);
}

// Draws a text button through the look's own calls rather than as a snapshot, so hover and pressed
// states can be forced without mouse input. The button is sized to the area first so the look lays
// out its text for that size.
void drawButton (Gallery& gallery, CustomLAF& look, juce::TextButton& button, juce::Rectangle<int> area, bool hover, bool down)
{
    button.setSize (area.getWidth(), area.getHeight());
    gallery.inArea (area, [&] (juce::Graphics& g) {
        look.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), hover, down);
        look.drawButtonText (g, button, hover, down);
    });
}

void drawTabsAndButtons (Gallery& gallery, CustomLAF& look)
{
    // The six operator tabs: tab 2 on, tab 4 hovered, tab 5 pressed.
    auto tabsArea = gallery.cellArea (0, 3, "operator tabs: 2 on, 4 hovered, 5 pressed");
    // Widened to span three columns: 3 * 120 - 20 = 340 pixels, from the first cell's inner left
    // edge to the third cell's inner right edge.
    tabsArea.setWidth (cell * 3 - 20);
    // 340 / 6 = 56 with integer division, so the six tabs cover 336 pixels and 4 pixels are left
    // over at the right.
    const auto tabWidth = tabsArea.getWidth() / 6;
    for (int i = 0; i < 6; ++i)
    {
        juce::TextButton tab (juce::String (i + 1));
        tab.setColour (juce::TextButton::textColourOffId, look.textColour.withAlpha (0.6f));
        tab.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        // Index 1 is the tab labelled 2, index 3 the one labelled 4 and index 4 the one labelled
        // 5, matching the caption.
        tab.setToggleState (i == 1, juce::dontSendNotification);
        drawButton (gallery, look, tab, tabsArea.withX (tabsArea.getX() + i * tabWidth).withWidth (tabWidth).withSizeKeepingCentre (tabWidth, 36),
                    i == 3, i == 4);
    }

    // Every case here is a glyph button with colour 0, which is a fully transparent button colour.
    struct PresetCase { const char* caption; juce::String text; bool glyph, hover, down; juce::uint32 colour; };
    const PresetCase cases[] {
        { "save glyph", fontaudio::glyphText (fontaudio::glyphs::save), true, false, false, 0 },
        { "open glyph, hovered", fontaudio::glyphText (fontaudio::glyphs::open), true, true, false, 0 },
        { "dice, pressed", fontaudio::glyphText (fontaudio::glyphs::dice), true, false, true, 0 },
    };
    for (int i = 0; i < 3; ++i)
    {
        const auto& c = cases[i];
        juce::TextButton button (c.text);
        button.getProperties().set ("presetButton", true);
        if (c.glyph)
            button.getProperties().set ("fontAudio", true);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (c.colour));
        button.setColour (juce::TextButton::textColourOffId, look.textColour);
        // The cases land in columns 3 to 5 of row 3, each as a 60 by 44 button centred in its
        // cell.
        const auto area = gallery.cellArea (3 + i, 3, c.caption);
        drawButton (gallery, look, button, area.withSizeKeepingCentre (60, 44), c.hover, c.down);
    }
}

// Row 4 holds a preset combo box spanning columns 0 and 1, a waveform combo in column 2 and a
// hand-painted waveform menu across columns 3 and 4.
void drawCombosAndMenu (Gallery& gallery, CustomLAF& look, FontAudioComboBoxLAF& waveLook)
{
    juce::ComboBox presets;
    presets.setLookAndFeel (&look);
    presets.addItem ("Ethereal Keys", 1);
    presets.setSelectedId (1, juce::dontSendNotification);
    auto area = gallery.cellArea (0, 4, "combo box");
    // 2 * 120 - 20 = 220 pixels wide, covering the drawing areas of two cells.
    area.setWidth (cell * 2 - 20);
    gallery.component (area.withSizeKeepingCentre (area.getWidth(), 40), presets);

    juce::ComboBox wave;
    wave.setLookAndFeel (&waveLook);
    wave.addItem (fontaudio::glyphText (fontaudio::glyphs::sine), 1);
    wave.setSelectedId (1, juce::dontSendNotification);
    area = gallery.cellArea (2, 4, "waveform combo");
    gallery.component (area.withSizeKeepingCentre (80, 36), wave);

    // The waveform menu, third item highlighted.
    area = gallery.cellArea (3, 4, "waveform menu");
    area.setWidth (cell * 2 - 20);
    gallery.inArea (area, [&] (juce::Graphics& g) {
        // Paints the menu background and then five 20-pixel rows from the top, each active,
        // unticked and without a submenu. Only index 2 is highlighted.
        waveLook.drawPopupMenuBackground (g, area.getWidth(), area.getHeight());
        const juce::juce_wchar items[] { fontaudio::glyphs::sine, fontaudio::glyphs::triangle, fontaudio::glyphs::saw,
                                         fontaudio::glyphs::square, fontaudio::glyphs::noise };
        for (int i = 0; i < 5; ++i)
            waveLook.drawPopupMenuItem (g, { 0, i * 20, area.getWidth(), 20 }, false, true, i == 2, false, false,
                                        fontaudio::glyphText (items[i]), {}, nullptr, nullptr);
    });
    // The looks are cleared before the combo boxes go out of scope.
    presets.setLookAndFeel (nullptr);
    wave.setLookAndFeel (nullptr);
}

// Row 5 across all six columns. Each glyph gets an 80-pixel slot that holds a 16-pixel rendering
// scaled up to 48 by 48, with the same glyph drawn directly at 40 pixels below it.
void drawIcons (Gallery& gallery)
{
    fontaudio::SharedIconHelper icons;
    auto area = gallery.cellArea (0, 5, "icons at 16 px, shown 3x, and at 40 px");
    // 6 * 120 - 20 = 700 pixels wide.
    area.setWidth (cell * 6 - 20);
    int x = area.getX();
    for (const auto glyph : fontaudio::glyphs::all)
    {
        juce::Image small (juce::Image::ARGB, 16, 16, true);
        {
            juce::Graphics g (small);
            g.setColour (juce::Colours::white);
            g.setFont (icons->getFont (16.0f));
            g.drawText (fontaudio::glyphText (glyph), 0, 0, 16, 16, juce::Justification::centred, false);
        }
        // Low resampling quality keeps the 3x enlargement blocky, so the single pixels of the
        // 16-pixel glyph stay visible. The setting remains on gallery.g for all later drawing.
        gallery.g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        gallery.g.drawImage (small, x, area.getY() + 4, 48, 48, 0, 0, 16, 16);
        gallery.g.setColour (juce::Colours::white);
        gallery.g.setFont (icons->getFont (40.0f));
        // At y + 56 the 40-pixel glyph sits under the 48-pixel enlargement, with 8 pixels between
        // them.
        gallery.g.drawText (fontaudio::glyphText (glyph), x, area.getY() + 56, 48, 40, juce::Justification::centred, false);
        x += 80;
    }
}

// Row 6 holds a message box across columns 0 to 2 and a bubble across columns 3 to 5, both drawn
// from component snapshots.
void drawMessageBoxAndBubble (Gallery& gallery, UpdateCheckerLookAndFeel& updateLook)
{
    quor::MessageBox box;
    box.setLookAndFeel (&updateLook);
    auto* text = new juce::Label ({}, "A new version of Kelvra is available.");
    text->setJustificationType (juce::Justification::centred);
    // The relative rectangle 0, 0, 1, 1 gives the label the box's whole content area.
    box.addComponent (text, { 0.0f, 0.0f, 1.0f, 1.0f });
    box.addButton (new juce::TextButton ("Download"));
    box.addButton (new juce::TextButton ("Later"));
    auto area = gallery.cellArea (0, 6, "message box");
    area.setWidth (cell * 3 - 20);
    gallery.component (area.withSizeKeepingCentre (area.getWidth(), 90), box);

    // The bubble is added to a 360 by 120 holder and shown there. The holder's snapshot is what
    // gets drawn, so only what falls inside those bounds appears.
    juce::Component holder;
    holder.setSize (cell * 3, cell);
    quor::BubbleMessageComponent bubble;
    holder.addChildComponent (bubble);
    juce::AttributedString about;
    about.setJustification (juce::Justification::centred);
    about.append ("Kelvra\n", juce::Font (20.0f, juce::Font::bold), juce::Colours::white);
    about.append ("v1.0.0\nFont used: Lato", juce::Font (14.0f), juce::Colour (0xFFCECECC));
    bubble.showAt ({ 0, 40, 10, 10 }, about);
    area = gallery.cellArea (3, 6, "bubble");
    area.setWidth (cell * 3 - 20);
    gallery.g.drawImageAt (holder.createComponentSnapshot (holder.getLocalBounds()), area.getX(), area.getY());
}
} // namespace

// Makes CustomLAF the default look, draws every row, and writes the picture. It returns 1 if
// writing failed or any cell is blank, and otherwise prints the output path.
int main (int argc, char** argv)
{
    // The GUI initialiser must outlive every component, font and image below, which is why those
    // live in the inner block.
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative path argument, or the default name, is resolved against the current working
    // directory.
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "kelvra-gallery.png");
    {
        CustomLAF look;
        AdsrLookAndFeel adsr;
        FontAudioComboBoxLAF waveLook;
        UpdateCheckerLookAndFeel updateLook;
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        // The typeface cache is cleared so that fonts made from here on are resolved through the
        // new default look.
        juce::Typeface::clearTypefaceCache();

        constexpr int columns = 6, rows = 7;
        Gallery gallery (columns, rows);
        drawKnobs (gallery, look);
        drawSliders (gallery, look, adsr);
        drawTabsAndButtons (gallery, look);
        drawCombosAndMenu (gallery, look, waveLook);
        drawIcons (gallery);
        drawMessageBoxAndBubble (gallery, updateLook);

        // writePicture's result is an error text that is empty on success. Both it and the blank
        // check are gathered before the exit code is decided.
        const auto fault = UiTest::writePicture (gallery.image, output, columns * cell, rows * (cell + captionHeight));
        const auto blank = gallery.blankCells();
        // The default look is cleared before the looks it points to are destroyed at the end of
        // the block, and this happens on the failure return as well.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        if (fault.isNotEmpty() || ! blank.isEmpty())
        {
            std::cerr << output.getFullPathName() << ": " << fault << (blank.isEmpty() ? "" : " blank cells: ")
                      << blank.joinIntoString (", ") << "\n";
            return 1;
        }
    }
    std::cout << output.getFullPathName() << "\n";
    return 0;
}
