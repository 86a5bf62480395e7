/*
 * Draws the editor's own graphics, each size scaled from the design canvas to the window. paint
 * lays down the background, then the modulation matrix's routing arrows, then the pill behind the
 * selected operator tab. paintOverChildren adds a marker on each operator tab and a shaded cover
 * over a disabled glide knob. Arrow and marker states are read from the matrix and level knobs at
 * paint time, so a repaint after any of those values changes is what keeps the drawing current.
 */
#include "engine/parameters/ParameterIds.h"
#include "ui/editor/EditorDesign.h"
#include "ui/editor/KelvraAudioProcessorEditor.h"
#include "ui/Palette.h"

namespace
{
constexpr int operators = ParameterIds::numOperators;

// A tab-row rectangle: x and width scaled, at the row's scaled y and height, not snapped.
juce::Rectangle<float> tabRowRect (EditorDesign::Column column, float W, float H)
{
    return { column.x / EditorDesign::width * W, H * EditorDesign::tabY / EditorDesign::height, column.w / EditorDesign::width * W,
             H * EditorDesign::tabH / EditorDesign::height };
}

// Lengthens the line at both ends by share of its length: a 100-pixel line with share 0.04 gains 4
// pixels at each end and becomes 108 long.
juce::Line<float> extended (juce::Line<float> line, float share)
{
    const auto d = (line.getEnd() - line.getStart()) * share;
    return { line.getStart() - d, line.getEnd() + d };
}
} // namespace

void KelvraAudioProcessorEditor::paint (juce::Graphics& g)
{
    panelBackground.paint (g, backgroundImage, getWidth(), getHeight());
    paintRouting (g);
    paintTabHighlight (g);
}

void KelvraAudioProcessorEditor::paintRouting (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // Sizes are in design units scaled to the window: at twice the design width the stroke is 4
    // pixels and the arrow head 15 wide.
    const auto thickness = 2.0f * W / EditorDesign::width;
    const auto headWidth = 7.5f * W / EditorDesign::width, headLength = 7.5f * H / EditorDesign::height;

    const auto isRouteActive = [this] (int c, int r) {
        const auto* knob = matrixKnob (c, r);
        // An empty cell counts as inactive, and a route is live only when its value is above zero.
        return knob != nullptr && knob->getValue() > 0.0;
    };
    // True when any cell in the inclusive column and row ranges is live; an arrow lights when the
    // signal it carries reaches at least one live knob further along.
    const auto anyActive = [&] (int column0, int column1, int row0, int row1) {
        for (int c = column0; c <= column1; ++c)
            for (int r = row0; r <= row1; ++r)
                if (isRouteActive (c, r))
                    return true;
        return false;
    };
    const auto getCellBounds = [this] (int c, int r) {
        const auto* knob = matrixKnob (c, r);
        return knob == nullptr ? juce::Rectangle<float>() : knob->getBounds().toFloat();
    };
    const auto arrow = [&] (juce::Line<float> line, bool active) {
        g.setColour (active ? Palette::arrowOn : Palette::arrowOff);
        g.drawArrow (line, thickness, headWidth, headLength);
    };

    // Column c carries operator c + 1 downward. One arrow enters its top cell (c, c) from above,
    // then one arrow links each cell to the cell below it, each lit if a live knob lies at or
    // below the cell it points to.
    for (int c = 0; c < operators; ++c)
    {
        const auto top = getCellBounds (c, c);
        arrow (extended ({ top.getCentreX(), top.getY() - 18.3f * H / EditorDesign::height + 2.0f, top.getCentreX(), top.getY() - 2.0f }, 0.04f),
               anyActive (c, c, 0, c));
        for (int r = c; r >= 1; --r)
        {
            const auto from = getCellBounds (c, r), to = getCellBounds (c, r - 1);
            arrow (extended ({ from.getCentreX(), from.getBottom() + 2.0f, from.getCentreX(), to.getY() - 2.0f }, 0.04f),
                   anyActive (c, c, 0, r - 1));
        }
    }

    // Row r gathers leftward: each arrow runs from cell (c, r) to (c - 1, r) and is lit when any
    // knob from column c to the last column is live.
    for (int r = 0; r < operators - 1; ++r)
        for (int c = operators - 1; c >= r + 1; --c)
        {
            const auto from = getCellBounds (c, r), to = getCellBounds (c - 1, r);
            arrow ({ from.getX() - 2.0f, from.getCentreY(), to.getRight() + 2.0f, from.getCentreY() }, anyActive (c, operators - 1, r, r));
        }

    for (int r = 0; r < operators; ++r)
    {
        const auto knob = getCellBounds (r, r);
        // Each row leaves through its diagonal cell (r, r) by an arrow 62.5 design units long
        // pointing left, lit when any knob in that row is live.
        juce::Line<float> exit { knob.getX() - 2.0f, knob.getCentreY(), knob.getX() - 62.5f * W / EditorDesign::width + 2.0f, knob.getCentreY() };
        // Row 0's exit has its end pulled back towards the start by 5% of its length, so it comes
        // out shorter than the others.
        if (r == 0)
            exit.setEnd (exit.getEnd() + (exit.getStart() - exit.getEnd()) * 0.05f);
        arrow (exit, anyActive (r, operators - 1, r, r));
    }
}

void KelvraAudioProcessorEditor::paintTabHighlight (juce::Graphics& g)
{
    // No highlight is drawn for a page outside 0 to the last operator.
    if (currentOperatorPage < 0 || currentOperatorPage >= operators)
        return;
    const auto area = tabRowRect (EditorDesign::tabHighlights[(size_t) currentOperatorPage], (float) getWidth(), (float) getHeight());
    // A corner radius of half the height gives semicircular ends. Only the first tab rounds its
    // left corners and only the last rounds its right ones, so the highlights of the inner tabs
    // are square.
    const auto corner = area.getHeight() / 2.0f;
    const bool first = currentOperatorPage == 0, last = currentOperatorPage == operators - 1;
    juce::Path highlight;
    highlight.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner, first, last, first, last);
    g.setColour (Palette::selectedTabShade);
    g.fillPath (highlight);
}

void KelvraAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    for (int n = 1; n <= operators; ++n)
    {
        const auto area = tabRowRect (EditorDesign::tabMarkers[(size_t) n - 1], W, H);
        bool modulates = false;
        // Operator n modulates when any cell of column n - 1 from row 1 upward is live; operator 1
        // has no such cells, so it never does.
        for (int j = 1; j < n; ++j)
            modulates = modulates || matrixKnob (n - 1, j)->getValue() > 0.0;

        // The carrier marker wins when the operator also feeds the output; neither marker is drawn
        // if its image failed to load.
        if (levelSliders[(size_t) n - 1].getValue() > 0.0 && carrierMarkerImage.isValid())
            g.drawImage (carrierMarkerImage, area, juce::RectanglePlacement::stretchToFit);
        else if (modulates && modulatorMarkerImage.isValid())
            g.drawImage (modulatorMarkerImage, area, juce::RectanglePlacement::stretchToFit);
    }

    if (! glideSlider.isEnabled())
    {
        // The snapshot is drawn with its alpha channel filled by the current colour, which lays a
        // silhouette in the disabled shade over the glide knob.
        const auto snapshot = glideSlider.createComponentSnapshot (glideSlider.getLocalBounds(), true, 1.0f);
        g.setColour (Palette::disabledShade);
        g.drawImageAt (snapshot, glideSlider.getX(), glideSlider.getY(), true);
    }
}
