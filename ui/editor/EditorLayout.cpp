#include "engine/ParameterIds.h"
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
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto place = [W, H] (juce::Component& c, EditorDesign::Rect r) { c.setBounds (EditorDesign::snapped (r, W, H)); };

    const auto scale = W / EditorDesign::width;
    customLookAndFeel.scale = adsrLookAndFeel.scale = fontAudioComboBoxLookAndFeel.scale = scale;

    keyboardComponent.setKeyWidth (W / EditorDesign::referenceWidth * EditorDesign::keyWidthAtReference);
    const auto border = (int) (W / 350.0f);
    keyboardComponent.setBounds (EditorDesign::snapped (EditorDesign::keyboardArea, W, H).reduced (border));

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
        operatorTabs[n].setBounds (EditorDesign::snapped (EditorDesign::tabRect (EditorDesign::tabButtons[n]), W, H));
    }
}

void KelvraAudioProcessorEditor::placePageControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto knobBoxWidth = juce::roundToInt (W * knobTextBoxWidth / EditorDesign::referenceWidth);
    const auto sliderBoxWidth = juce::roundToInt (W * sliderTextBoxWidth / EditorDesign::referenceWidth);
    const auto boxHeight = juce::roundToInt (H * textBoxHeight / EditorDesign::referenceHeight);
    constexpr int velocityControl = 3;

    const auto placeControl = [&] (juce::Slider& control, int k) {
        control.setTextBoxStyle (juce::Slider::TextBoxBelow, false, k < 4 ? knobBoxWidth : sliderBoxWidth, boxHeight);
        control.setBounds (EditorDesign::snapped (EditorDesign::pageControls[(size_t) k], W, H));
    };

    for (int k = 0; k < 8; ++k)
    {
        if (k == velocityControl)
            operatorCaption.setBounds (EditorDesign::snapped (EditorDesign::operatorCaption, W, H));
        for (int n = 0; n < ParameterIds::numOperators; ++n)
            if (! (k == velocityControl && n == ParameterIds::numOperators - 1))
                placeControl (operatorSliders[(size_t) n][(size_t) k], k);
        if (k == velocityControl)
            placeControl (feedbackSlider, k);
    }
}
