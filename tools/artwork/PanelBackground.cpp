/*
 * Paints the editor's panel background as one image. Every position is written in design units
 * (1555 wide, about 1011 tall), and a single scale transform maps them onto 3077 × 2000 pixels.
 * drawPanelBackground creates the canvas, applies the scale, and runs PanelPainter::paint. paint
 * calls six stages in back-to-front order, so a later stage paints over an earlier one. The stages
 * share the painter's Graphics and font references and a few helpers: section, well, valueWell,
 * groove, divider, chevron, label. Each helper sets its own fill and, where it draws text, its own
 * font before drawing.
 */
#include "PanelBackground.h"

#include "ArtworkPalette.h"

namespace artwork
{
namespace
{
constexpr int imageWidth = 3077;
constexpr int imageHeight = 2000;
constexpr float designWidth = 1555.0f;
constexpr float designHeightShown = 998.0f * 1.013026f;

using Rect = juce::Rectangle<float>;

class PanelPainter
{
public:
    // The painter keeps only references, so the Graphics and font must outlive it;
    // drawPanelBackground uses it as a temporary within one statement.
    PanelPainter (juce::Graphics& graphics, const ArtworkFont& lato) : g (graphics), font (lato) {}

    void paint()
    {
        paintBase();
        paintHeader();
        paintMatrix();
        paintOperator();
        paintBottomRow();
        paintKeyboardBed();
    }

private:
    juce::Graphics& g;
    const ArtworkFont& font;

    static constexpr float labelHeight = 22.0f;
    static constexpr float labelRow = 815.0f; // centre line of the labels under the bottom row

    //==============================================================================
    void paintBase()
    {
        // The panel gradient spans the whole shown height, lighter at the top.
        g.setGradientFill (juce::ColourGradient::vertical (palette::panel.brighter (0.06f), 0.0f,
                                                           palette::panel.darker (0.18f), designHeightShown));
        g.fillRect (Rect (0.0f, 0.0f, designWidth, designHeightShown));

        // This is a radial gradient from the point (777.5, about 424.6) out to the top-left
        // corner, a radius of about 886. The bottom corners lie farther than that, about 974 away,
        // so they get the full 0.22 black.
        juce::ColourGradient vignette (juce::Colours::transparentBlack, { designWidth * 0.5f, designHeightShown * 0.42f },
                                       juce::Colours::black.withAlpha (0.22f), { 0.0f, 0.0f }, true);
        g.setGradientFill (vignette);
        g.fillRect (Rect (0.0f, 0.0f, designWidth, designHeightShown));
    }

    void paintHeader()
    {
        g.setGradientFill (juce::ColourGradient::vertical (palette::headerTop, 0.0f,
                                                           palette::headerBottom, 118.0f));
        g.fillRect (Rect (0.0f, 0.0f, designWidth, 118.0f));
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        // A 1.5-unit dark line with a 1-unit faint light line below it forms the header's lower
        // edge.
        g.fillRect (Rect (0.0f, 117.0f, designWidth, 1.5f));
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        g.fillRect (Rect (0.0f, 118.5f, designWidth, 1.0f));

        g.setColour (palette::text);
        g.setFont (font.withHeight (36.0f, 0.22f));
        g.drawText ("KELVRA", Rect (116.0f, 36.0f, 300.0f, 38.0f), juce::Justification::centredLeft, false);
        g.setColour (palette::text.withAlpha (0.5f));
        g.setFont (font.withHeight (13.0f, 0.32f));
        g.drawText ("FM SYNTHESIZER", Rect (118.0f, 75.0f, 300.0f, 16.0f), juce::Justification::centredLeft, false);

        // Dice button and the two preset button groups.
        well (Rect (486.0f, 34.45f, 61.0f, 60.0f), 18.0f);

        const Rect presetArea (571.05f, 34.0f, 469.0f, 61.9f);
        const Rect fileArea (1064.35f, 33.45f, 126.0f, 61.9f);
        // Each end button is as wide as 61.9 / 1.03 ≈ 60.1, which puts the dividers at about x
        // 631.2 and 980.0.
        const auto buttonWidth = presetArea.getHeight() / 1.03f;
        // The corner is 30% of the height, about 18.6.
        well (presetArea, presetArea.getHeight() * 0.3f);
        well (fileArea, fileArea.getHeight() * 0.3f);
        divider (presetArea.getX() + buttonWidth, presetArea);
        divider (presetArea.getRight() - buttonWidth, presetArea);
        divider (fileArea.getCentreX(), fileArea);

        // The previous and next buttons carry no text: their arrows are part of the panel.
        chevron (presetArea.withWidth (buttonWidth).getCentre(), -1.0f);
        // The chevrons sit at the centres of the first and last button cells, pointing left and
        // right.
        chevron (presetArea.withLeft (presetArea.getRight() - buttonWidth).getCentre(), 1.0f);

        // The label box runs from y 44 to 88, so its text is centred on y 66.
        label ("Master", Rect (1300.0f, 66.0f - labelHeight, 128.0f, labelHeight * 2.0f), juce::Justification::centredRight);
    }

    //==============================================================================
    // Routing diagram: column c carries operator c + 1's output, row r feeds
    // operator r (row 0 the output). Each operator's node sits where its row's
    // exit arrow ends and its column begins.
    static Rect cellOf (int column, int row)
    {
        // Column 0, row 0 starts at (170, 518). Each column moves 101.4 right and each row 59.8
        // up, so operator 6's node uses cellOf(5, 6) at (677, 159.2).
        return { 170.0f + 101.4f * (float) column, 518.0f - 59.8f * (float) row, 42.0f, 42.0f };
    }

    void paintMatrix()
    {
        const Rect area (30.0f, 126.0f, 760.0f, 510.0f);
        section (area, "FM MATRIX");

        // OUT is centred at x 82 on row 0's centre line, y 539.
        const auto outCentre = juce::Point<float> (82.0f, cellOf (0, 0).getCentreY());
        const auto out = Rect (50.0f, 28.0f).withCentre (outCentre);
        g.setColour (palette::accent.withAlpha (0.16f));
        g.fillRoundedRectangle (out, 14.0f);
        g.setColour (palette::accent);
        g.drawRoundedRectangle (out.reduced (0.75f), 13.25f, 1.5f);
        g.setColour (palette::text);
        g.setFont (font.withHeight (14.0f, 0.12f));
        g.drawText ("OUT", out.translated (0.9f, 0.0f), juce::Justification::centred, false);

        for (int op = 1; op <= 6; ++op)
        {
            // Operator op sits in column op - 1, row op; operator 1 uses the cell at (170, 458.2),
            // centred on (191, 479.2).
            const auto above = cellOf (op - 1, op);
            // The 34-unit node is centred in the 42-unit cell.
            const auto node = Rect (34.0f, 34.0f).withCentre (above.getCentre());
            g.setColour (palette::well);
            g.fillEllipse (node);
            g.setColour (palette::text.withAlpha (0.35f));
            g.drawEllipse (node.reduced (0.75f), 1.5f);
            g.setColour (palette::text);
            g.setFont (font.withHeight (19.0f));
            g.drawText (juce::String (op), node.translated (0.0f, -0.5f), juce::Justification::centred, false);
        }

        // There are six wave-shape wells, one per operator, on a shared row at y 580.1.
        constexpr float shapeX[] { 159.0f, 262.4f, 361.6f, 463.8f, 565.9f, 667.5f };
        for (const auto x : shapeX)
            well (Rect (x, 580.1f, 64.5f, 30.7f), 8.0f);

        label ("Wave", Rect (40.0f, 580.1f, 108.0f, 30.7f), juce::Justification::centredRight);

        // Legend of the two knob kinds, in the empty corner above the diagonal.
        const std::pair<bool, const char*> legend[] { { true, "Output level" }, { false, "Modulation amount" } };
        // Legend rows sit at y 196 and 224, 28 apart.
        float y = 196.0f;
        for (const auto& [carrier, text] : legend)
        {
            const auto knob = Rect (16.0f, 16.0f).withCentre ({ 66.0f, y });
            g.setGradientFill (juce::ColourGradient::vertical (carrier ? palette::carrierKnobTop : palette::modKnobTop, knob.getY(),
                                                               carrier ? palette::carrierKnobBottom : palette::modKnobBottom, knob.getBottom()));
            g.fillEllipse (knob);
            // Only the output-level swatch gets an accent dot, of radius 3 after reducing the
            // 16-unit circle by 5, like the carrier knob's centre dot.
            if (carrier)
            {
                g.setColour (palette::accent);
                g.fillEllipse (knob.reduced (5.0f));
            }
            g.setColour (palette::text.withAlpha (0.6f));
            g.setFont (font.withHeight (16.0f));
            g.drawText (text, Rect (82.0f, y - 10.0f, 250.0f, 20.0f), juce::Justification::centredLeft, false);
            y += 28.0f;
        }
    }

    //==============================================================================
    void paintOperator()
    {
        const Rect area (805.0f, 126.0f, 720.0f, 510.0f);
        section (area, "OPERATOR");

        // Tab strip: the editor darkens the selected tab and draws the digits.
        const Rect tabs (1205.5f, 138.0f, 265.0f, 31.5f);
        well (tabs, tabs.getHeight() * 0.5f);
        // Five faint separators divide the strip into six tabs, each stopping 7 units short of the
        // top and bottom.
        for (const auto x : { 1250.5f, 1294.75f, 1338.0f, 1380.5f, 1425.5f })
        {
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.fillRect (Rect (x - 0.5f, tabs.getY() + 7.0f, 1.0f, tabs.getHeight() - 14.0f));
        }

        // Rotary page controls; the fourth caption is the editor's own label.
        constexpr float knobX[] { 846.0f, 1026.1f, 1204.7f };
        constexpr const char* knobNames[] { "Ratio", "Fine", "Gain" };
        const auto captionRow = Rect (1354.475f, 183.87f, 152.35f, 24.86f);
        for (int k = 0; k < 3; ++k)
        {
            g.setColour (palette::text);
            g.setFont (font.withHeight (25.0f));
            // Each caption is 166 wide starting at x - 40, so its centre x + 43 matches the centre
            // of the 86-wide knob.
            g.drawText (knobNames[k], Rect (knobX[k] - 40.0f, captionRow.getY(), 166.0f, captionRow.getHeight()),
                        juce::Justification::centred, false);
        }
        // Four value wells, each taking the bottom 36 units of a 138.6-tall knob area.
        for (const auto x : { 846.0f, 1026.1f, 1204.7f, 1385.0f })
            valueWell (Rect (x, 221.4f, 86.0f, 138.6f), 36.0f);

        g.setColour (juce::Colours::white.withAlpha (0.05f));
        // A dark line at y 372 above a light one at 373 reads as an engraved divider.
        g.fillRect (Rect (830.0f, 373.0f, 670.0f, 1.0f));
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRect (Rect (830.0f, 372.0f, 670.0f, 1.0f));

        // Envelope faders: the look-and-feel draws only the value line and the cap.
        constexpr float faderX[] { 827.5f, 907.5f, 987.5f, 1067.5f };
        constexpr const char* faderNames[] { "Attack", "Decay", "Sustain", "Release" };
        for (int k = 0; k < 4; ++k)
        {
            const Rect fader (faderX[k], 406.0f, 66.0f, 205.0f);
            const auto trackTop = fader.getY() + 19.8f;
            // For a fader at y 406 with height 205, the track runs from 425.8 to 611 - 36 - 19.8 +
            // 3.6 = 558.8, above the text box that starts at 575.
            const auto trackBottom = fader.getBottom() - 36.0f - 19.8f + 3.6f;
            groove (fader.getCentreX(), trackTop, trackBottom);
            valueWell (fader, 36.0f);

            g.setColour (palette::text.withAlpha (0.85f));
            g.setFont (font.withHeight (20.0f));
            g.drawText (faderNames[k], Rect (fader.getCentreX() - 40.0f, 380.0f, 80.0f, 22.0f), juce::Justification::centred, false);
        }

        const Rect envelope (1224.9f, 437.0f, 222.3f, 129.9f);
        well (envelope.expanded (8.0f), 10.0f);
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        for (int i = 1; i < 4; ++i)
            g.fillRect (Rect (envelope.getX(), envelope.getY() + envelope.getHeight() * (float) i / 4.0f - 0.5f, envelope.getWidth(), 1.0f));
        g.setColour (palette::text.withAlpha (0.85f));
        g.setFont (font.withHeight (20.0f));
        g.drawText ("Envelope", Rect (envelope.getX(), 380.0f, envelope.getWidth(), 22.0f), juce::Justification::centred, false);
    }

    //==============================================================================
    void paintBottomRow()
    {
        // The three bottom sections share y 652 and height 188.
        section (Rect (30.0f, 652.0f, 365.0f, 188.0f), "CHORUS");
        section (Rect (405.0f, 652.0f, 385.0f, 188.0f), "REVERB");
        section (Rect (805.0f, 652.0f, 720.0f, 188.0f), "VOICE");

        const Rect chorusType (71.0f, 730.0f, 137.0f, 40.0f);
        const Rect mode (851.4f, 730.0f, 190.4f, 40.0f);
        well (chorusType, 8.0f);
        well (mode, 8.0f);
        // labelUnder puts every bottom-row label on the shared line labelRow, whatever the
        // control's own y.
        labelUnder (chorusType, "Type");
        labelUnder (mode, "Mode");

        const std::pair<float, const char*> knobs[] {
            { 253.0f, "Mix" }, { 453.0f, "Size" }, { 620.0f, "Mix" }, { 1114.6f, "Glide" }, { 1326.7f, "Drift" }
        };
        for (const auto& [x, name] : knobs)
            labelUnder (Rect (x, 707.1f, 86.0f, 86.0f), name);
    }

    void paintKeyboardBed()
    {
        // The bed runs to y 1049, past the shown height of about 1011, so the image cuts it off
        // and only its upper corners appear rounded.
        const Rect bed (14.0f, 849.0f, 1527.0f, 200.0f);
        g.setColour (palette::keyboardBed);
        g.fillRoundedRectangle (bed, 12.0f);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawRoundedRectangle (bed.reduced (0.5f), 12.0f, 1.0f);
    }

    //==============================================================================
    void section (Rect area, const juce::String& title)
    {
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        // A drop shadow 3 units down and 1 larger, with corner 15, sits under the section body.
        g.fillRoundedRectangle (area.translated (0.0f, 3.0f).expanded (1.0f), 15.0f);
        g.setGradientFill (juce::ColourGradient::vertical (palette::sectionTop, area.getY(),
                                                           palette::sectionBottom, area.getBottom()));
        g.fillRoundedRectangle (area, 14.0f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawRoundedRectangle (area.reduced (0.5f), 14.0f, 1.0f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.07f), area.getY(),
                                                           juce::Colours::transparentWhite, area.getY() + 40.0f));
        // The inner highlight is inset 1.5 units and fades out within 40 units of the top.
        g.drawRoundedRectangle (area.reduced (1.5f), 12.5f, 1.0f);

        // The title and its 4 × 16 accent bar are both centred 27.75 units below the section's
        // top.
        const auto titleCentre = area.getY() + 27.75f;
        g.setColour (palette::accent);
        g.fillRoundedRectangle (Rect (area.getX() + 20.0f, titleCentre - 8.0f, 4.0f, 16.0f), 2.0f);
        g.setColour (palette::text.withAlpha (0.62f));
        g.setFont (font.withHeight (16.0f, 0.2f));
        g.drawText (title, Rect (area.getX() + 33.0f, titleCentre - 10.0f, 300.0f, 20.0f), juce::Justification::centredLeft, false);
    }

    // A recessed area behind a control that draws no background of its own.
    void well (Rect area, float corner)
    {
        g.setColour (palette::well);
        g.fillRoundedRectangle (area, corner);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.35f), area.getY(),
                                                           juce::Colours::transparentBlack, area.getY() + juce::jmin (14.0f, area.getHeight() * 0.5f)));
        g.fillRoundedRectangle (area, corner);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::transparentWhite, area.getCentreY(),
                                                           juce::Colours::white.withAlpha (0.08f), area.getBottom()));
        // The rim stroke is transparent down to the middle and lit only on the lower half, like a
        // lower lip catching light.
        g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
    }

    // The slider's text box occupies the bottom of its bounds.
    void valueWell (Rect control, float textBoxHeight)
    {
        // With a text box height of 36, the box is the bottom 36 units inset by 5 at the sides and
        // 3 at top and bottom, giving 30 units tall.
        const auto box = control.withTop (control.getBottom() - textBoxHeight).reduced (5.0f, 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.22f));
        g.fillRoundedRectangle (box, 7.0f);
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        g.drawRoundedRectangle (box.reduced (0.5f), 7.0f, 1.0f);
    }

    void groove (float x, float top, float bottom)
    {
        constexpr float width = 9.0f;
        // The slot reaches half its width beyond top and bottom, and its corner is half the width,
        // so its rounded ends centre on the track ends.
        const Rect slot (x - width * 0.5f, top - width * 0.5f, width, bottom - top + width);
        well (slot, width * 0.5f);

        constexpr int ticks = 5;
        for (int i = 0; i < ticks; ++i)
        {
            // Five ticks fall at 0, 25, 50, 75 and 100% of the travel, and the two ends are drawn
            // brighter.
            const auto y = top + (bottom - top) * (float) i / (float) (ticks - 1);
            g.setColour (juce::Colours::white.withAlpha (i == ticks - 1 || i == 0 ? 0.22f : 0.12f));
            // Each tick is 8 units long, set 16 to 24 units to the left and right of the groove's
            // centre.
            g.fillRect (Rect (x - 24.0f, y - 0.75f, 8.0f, 1.5f));
            g.fillRect (Rect (x + 16.0f, y - 0.75f, 8.0f, 1.5f));
        }
    }

    void divider (float x, Rect area)
    {
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRect (Rect (x - 0.75f, area.getY() + 12.0f, 1.0f, area.getHeight() - 24.0f));
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.fillRect (Rect (x + 0.25f, area.getY() + 12.0f, 1.0f, area.getHeight() - 24.0f));
    }

    // An arrow head pointing left (direction -1) or right (+1).
    void chevron (juce::Point<float> centre, float direction)
    {
        juce::Path p;
        // The chevron is 8 wide and 18 tall, with its tip 4 units from the centre on the side
        // given by direction.
        p.startNewSubPath (centre.x - 4.0f * direction, centre.y - 9.0f);
        p.lineTo (centre.x + 4.0f * direction, centre.y);
        p.lineTo (centre.x - 4.0f * direction, centre.y + 9.0f);
        g.setColour (palette::text);
        g.strokePath (p, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void label (const juce::String& text, Rect area, juce::Justification justification)
    {
        g.setColour (palette::text.withAlpha (0.85f));
        g.setFont (font.withHeight (labelHeight));
        g.drawText (text, area, justification, false);
    }

    void labelUnder (Rect control, const juce::String& text)
    {
        // The label box is 160 × 44 and centred on the control's centre x and on labelRow.
        label (text, Rect (control.getCentreX() - 80.0f, labelRow - labelHeight, 160.0f, labelHeight * 2.0f), juce::Justification::centred);
    }
};
} // namespace

juce::Image drawPanelBackground (const ArtworkFont& font)
{
    juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, true);
    juce::Graphics g (image);
    // Scaling by the width and by the shown height separately fits exactly the 1555 × ~1011 design
    // area onto the image.
    g.addTransform (juce::AffineTransform::scale ((float) imageWidth / designWidth, (float) imageHeight / designHeightShown));
    PanelPainter (g, font).paint();
    return image;
}
} // namespace artwork
