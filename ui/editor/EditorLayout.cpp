/*
 * Places every editor control by scaling its rectangle from the fixed design canvas to the current
 * window size. resized first sets the look-and-feel scale and the keyboard. It then places the
 * single controls, the matrix and operator strip, the per-operator page controls, the envelope
 * view and the preset panel, and each helper reads the window size itself.
 */
#include "engine/parameters/ParameterIds.h"
#include "ui/editor/EditorDesign.h"
#include "ui/editor/KelvraAudioProcessorEditor.h"

namespace
{
// Text boxes of the page controls at the reference window size.
constexpr float knobTextBoxWidth = 65.0f, sliderTextBoxWidth = 55.0f, textBoxHeight = 24.0f;
} // namespace

juce::Rectangle<float> KelvraAudioProcessorEditor::scaleDesignRect (float x, float y, float w, float h) const
{
    return EditorDesign::scaled ({ x, y, w, h }, (float) getWidth(), (float) getHeight());
}

void KelvraAudioProcessorEditor::resized()
{
    // snapped rounds outward to the smallest integer rectangle that holds the scaled one, so
    // neighbouring controls may overlap by a pixel rather than leave gaps.
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto place = [W, H] (juce::Component& c, EditorDesign::Rect r) { c.setBounds (EditorDesign::snapped (r, W, H)); };

    const auto scale = W / EditorDesign::width;
    customLookAndFeel.scale = adsrLookAndFeel.scale = fontAudioComboBoxLookAndFeel.scale = scale;

    // The update checker keeps a fixed 200-by-60 size, 10 in from the left and 10 above the
    // bottom, whatever the window size.
    updateChecker.setBounds (10, getHeight() - 70, 200, 60);
    // The key width follows the width ratio to the reference window: a 1555-wide window gives 1555
    // / 1036.67 × 25, about 37.5.
    keyboardComponent.setKeyWidth (W / EditorDesign::referenceWidth * EditorDesign::keyWidthAtReference);
    // One pixel of border per 350 window pixels, truncated, so a 1555-wide window gives 4.
    const auto border = (int) (W / 350.0f);
    keyboardComponent.setBounds (EditorDesign::snapped (EditorDesign::keyboardArea, W, H).reduced (border));

    place (logoButton, EditorDesign::logoButton);
    place (randomiseButton, EditorDesign::randomiseButton);
    place (masterSlider, EditorDesign::masterKnob);
    place (effectSliders[0], EditorDesign::chorusMixKnob);
    place (chorusTypeBox, EditorDesign::chorusTypeBox);
    place (effectSliders[1], EditorDesign::reverbMixKnob);
    place (effectSliders[2], EditorDesign::reverbSizeKnob);
    place (glideSlider, EditorDesign::glideKnob);
    place (driftSlider, EditorDesign::driftKnob);

    placeMatrixAndOperatorStrip();
    place (modeBox, EditorDesign::modeBox);
    placePageControls();
    place (adsrVisualizer, EditorDesign::envelopeView);
    placePresetPanel();
}

void KelvraAudioProcessorEditor::placePresetPanel()
{
    // The panel's children go where the editor puts them, not where the panel would.
    presetPanel.customLayout = [] {};

    const auto W = (float) getWidth(), H = (float) getHeight();
    auto stepArea = EditorDesign::snapped (EditorDesign::presetAreaA, W, H);
    auto fileArea = EditorDesign::snapped (EditorDesign::presetAreaB, W, H);
    presetPanel.setBounds (stepArea.getUnion (fileArea));

    // Child bounds are relative to the panel, so both areas are shifted by its position once it is
    // set to their union.
    stepArea -= presetPanel.getPosition();
    fileArea -= presetPanel.getPosition();
    // The step buttons are slightly narrower than the row is high, so a 62-pixel row gives
    // 60-pixel buttons. The combo box takes what is left between them.
    const auto buttonWidth = juce::roundToInt ((float) stepArea.getHeight() / 1.03f);
    presetPanel.prevButton.setBounds (stepArea.removeFromLeft (buttonWidth));
    presetPanel.nextButton.setBounds (stepArea.removeFromRight (buttonWidth));
    presetPanel.presetCombo.setBounds (stepArea);
    // Save gets the left half, rounded down; load takes the rest, including any odd pixel.
    presetPanel.saveButton.setBounds (fileArea.removeFromLeft (fileArea.getWidth() / 2));
    presetPanel.loadButton.setBounds (fileArea);
}

void KelvraAudioProcessorEditor::placeMatrixAndOperatorStrip()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    for (int c = 0; c < ParameterIds::numOperators; ++c)
        for (int r = 0; r <= c; ++r)
        {
            auto* knob = matrixKnob (c, r);
            knob->setBounds (EditorDesign::snapped (EditorDesign::matrixCell (c, r), W, H));
            knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        }

    for (size_t n = 0; n < shapeBoxes.size(); ++n)
    {
        shapeBoxes[n].setBounds (EditorDesign::snapped ({ EditorDesign::shapeBoxX[n], EditorDesign::shapeBoxY,
                                                          EditorDesign::shapeBoxW, EditorDesign::shapeBoxH }, W, H));
        // Indexes operatorTabs with the same n, so there must be at least as many tabs as shape
        // boxes.
        operatorTabs[n].setBounds (EditorDesign::snapped (EditorDesign::tabRect (EditorDesign::tabButtons[n]), W, H));
    }
}

void KelvraAudioProcessorEditor::placePageControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // Text boxes scale from their widths at the reference size: at twice the reference width, knob
    // boxes are 130 pixels and slider boxes 110.
    const auto knobBoxWidth = juce::roundToInt (W * knobTextBoxWidth / EditorDesign::referenceWidth);
    const auto sliderBoxWidth = juce::roundToInt (W * sliderTextBoxWidth / EditorDesign::referenceWidth);
    const auto boxHeight = juce::roundToInt (H * textBoxHeight / EditorDesign::referenceHeight);

    const auto placeControl = [&] (juce::Slider& control, int k) {
        const auto boxWidth = k < EditorDesign::firstEnvelopeControl ? knobBoxWidth : sliderBoxWidth;
        control.setTextBoxStyle (juce::Slider::TextBoxBelow, false, boxWidth, boxHeight);
        control.setBounds (EditorDesign::snapped (EditorDesign::pageControls[(size_t) k], W, H));
    };

    for (int k = 0; k < 8; ++k)
    {
        if (k == EditorDesign::velocityControl)
            operatorCaption.setBounds (EditorDesign::snapped (EditorDesign::operatorCaption, W, H));
        // Every operator's control k gets the same rectangle; hasPageControl leaves out the
        // velocity control for the sixth operator.
        for (int n = 0; n < ParameterIds::numOperators; ++n)
            if (EditorDesign::hasPageControl (n, k))
                placeControl (operatorSliders[(size_t) n][(size_t) k], k);
        // The feedback slider takes the velocity slot that the sixth operator lacks.
        if (k == EditorDesign::velocityControl)
            placeControl (feedbackSlider, k);
    }
}
