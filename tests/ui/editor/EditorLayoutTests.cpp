#include "engine/ParameterIds.h"
#include "tests/ui/editor/EditorTestSupport.h"
#include "ui/editor/WindowSize.h"

#include <gtest/gtest.h>

#include <cmath>

using EditorTest::OpenEditor;

TEST (EditorLayout, DefaultSizeNumbers)
{
    OpenEditor open;
    auto& e = *open.editor;
    ASSERT_EQ (e.getWidth(), 1036);
    ASSERT_EQ (e.getHeight(), 665);

    const struct { const char* what; juce::Component& component; juce::Rectangle<int> bounds; } table[] {
        { "keyboard", e.keyboardComponent, { 15, 571, 1007, 92 } },
        { "cell (0, 0)", *e.matrixKnob (0, 0), { 113, 345, 29, 29 } },
        { "cell (5, 5)", *e.matrixKnob (5, 5), { 451, 145, 29, 29 } },
        { "cell (2, 1)", *e.matrixKnob (2, 1), { 248, 305, 29, 29 } },
        { "master", e.masterSlider, { 960, 17, 53, 53 } },
        { "mode", e.modeBox, { 567, 486, 128, 28 } },
    };
    for (const auto& row : table)
        EXPECT_EQ (row.component.getBounds(), row.bounds) << row.what;

    EXPECT_NEAR (e.keyboardComponent.getKeyWidth(), 24.98f, 0.005f);
    EXPECT_EQ (e.matrixKnob (1, 2), nullptr) << "cells above the diagonal are empty";
}

namespace
{
// A design rectangle in the window at the default size: x and widths times
// 1036/1555, y and heights times 665/998 in single precision, then the smallest
// integer rectangle that holds it.
juce::Rectangle<int> atDefaultSize (float x, float y, float w, float h)
{
    constexpr float W = 1036.0f, H = 665.0f;
    const auto left = x / 1555.0f * W, top = y / 998.0f * H;
    const auto right = left + w / 1555.0f * W, bottom = top + h / 998.0f * H;
    const auto l = (int) std::floor (left), t = (int) std::floor (top);
    return { l, t, (int) std::ceil (right) - l, (int) std::ceil (bottom) - t };
}
} // namespace

TEST (EditorLayout, EveryFixedRectangleAtTheDefaultSize)
{
    OpenEditor open;
    auto& e = *open.editor;
    ASSERT_EQ (e.getWidth(), 1036);
    ASSERT_EQ (e.getHeight(), 665);

    struct Row { juce::String what; juce::Component& component; float x, y, w, h; };
    std::vector<Row> table {
        { "logo", e.logoButton, 44.8f, 36.9f, 53.6f, 53.6f },
        { "dice", e.randomiseButton, 486.0f, 34.45f, 61.0f, 60.0f },
        { "master", e.masterSlider, 1441.0f, 27.0f, 78.0f, 78.0f },
        { "chorus mix", e.effectSliders[0], 253.0f, 707.1f, 86.0f, 86.0f },
        { "chorus type", e.chorusTypeBox, 71.0f, 730.0f, 137.0f, 40.0f },
        { "reverb mix", e.effectSliders[1], 620.0f, 707.1f, 86.0f, 86.0f },
        { "reverb size", e.effectSliders[2], 453.0f, 707.1f, 86.0f, 86.0f },
        { "glide", e.glideSlider, 1114.6f, 707.1f, 86.0f, 86.0f },
        { "drift", e.driftSlider, 1326.7f, 707.1f, 86.0f, 86.0f },
        { "mode", e.modeBox, 851.4f, 730.0f, 190.4f, 40.0f },
        { "caption", e.operatorCaption, 1354.475f, 183.87f, 152.35f, 24.86f },
        { "envelope view", e.adsrVisualizer, 1224.9f, 437.0f, 222.3f, 129.9f },
        { "feedback", e.feedbackSlider, 1385.0f, 221.4f, 86.0f, 138.6f },
    };
    const float shapeX[] { 159.0f, 262.4f, 361.6f, 463.8f, 565.9f, 667.5f };
    const float tabX[] { 1205.5f, 1251.5f, 1295.0f, 1338.0f, 1380.5f, 1425.5f };
    const float tabW[] { 45.0f, 43.0f, 43.0f, 40.5f, 45.0f, 45.0f };
    const struct { float x, y, w, h; } page[] {
        { 846.0f, 221.4f, 86.0f, 138.6f }, { 1026.1f, 221.4f, 86.0f, 138.6f }, { 1204.7f, 221.4f, 86.0f, 138.6f },
        { 1385.0f, 221.4f, 86.0f, 138.6f }, { 827.5f, 406.0f, 66.0f, 205.0f }, { 907.5f, 406.0f, 66.0f, 205.0f },
        { 987.5f, 406.0f, 66.0f, 205.0f }, { 1067.5f, 406.0f, 66.0f, 205.0f },
    };
    for (size_t n = 0; n < 6; ++n)
    {
        const auto number = juce::String (n + 1);
        table.push_back ({ "shape box " + number, e.shapeBoxes[n], shapeX[n], 580.1f, 64.5f, 30.7f });
        table.push_back ({ "tab " + number, e.operatorTabs[n], tabX[n], 138.0f, tabW[n], 31.5f });
        for (size_t k = 0; k < 8; ++k)
            if (n != 5 || k != 3) // operator 6 has no velocity control
                table.push_back ({ "operator " + number + " control " + juce::String (k), e.operatorSliders[n][k],
                                   page[k].x, page[k].y, page[k].w, page[k].h });
    }
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r <= c; ++r)
            table.push_back ({ "cell (" + juce::String (c) + ", " + juce::String (r) + ")", *e.matrixKnob (c, r),
                               170.0f + 101.4f * (float) c, 518.0f - 59.8f * (float) r, 42.0f, 42.0f });

    for (const auto& row : table)
        EXPECT_EQ (row.component.getBounds(), atDefaultSize (row.x, row.y, row.w, row.h)) << row.what;

    // The keyboard inside its area by W / 350 truncated; the update checker in window pixels.
    EXPECT_EQ (e.keyboardComponent.getBounds(), atDefaultSize (20.0f, 855.0f, 1516.0f, 143.0f).reduced ((int) (1036.0f / 350.0f)));
    EXPECT_EQ (e.updateChecker.getBounds(), juce::Rectangle<int> (10, 665 - 70, 200, 60));

    // The preset panel holds both areas; its buttons are (height / 1.03) wide.
    auto steps = atDefaultSize (571.05f, 34.0f, 469.0f, 61.9f), files = atDefaultSize (1064.35f, 33.45f, 126.0f, 61.9f);
    const auto panel = steps.getUnion (files);
    auto& p = e.presetPanel;
    EXPECT_EQ (p.getBounds(), panel);
    steps -= panel.getPosition();
    files -= panel.getPosition();
    const auto buttonWidth = juce::roundToInt ((float) steps.getHeight() / 1.03f);
    EXPECT_EQ (p.prevButton.getBounds(), steps.removeFromLeft (buttonWidth));
    EXPECT_EQ (p.nextButton.getBounds(), steps.removeFromRight (buttonWidth));
    EXPECT_EQ (p.presetCombo.getBounds(), steps);
    EXPECT_EQ (p.saveButton.getBounds(), files.removeFromLeft (files.getWidth() / 2));
    EXPECT_EQ (p.loadButton.getBounds(), files);
}

TEST (EditorLayout, ChildrenStackFromTheKeyboardUpToTheUpdateChecker)
{
    OpenEditor open;
    auto& e = *open.editor;
    std::vector<juce::Component*> expected { &e.keyboardComponent };
    for (auto& knob : e.modSliders)
        expected.push_back (&knob);
    for (size_t n = 0; n < 6; ++n)
        expected.insert (expected.end(), { &e.levelSliders[n], &e.operatorTabs[n], &e.shapeBoxes[n] });
    expected.insert (expected.end(), { &e.operatorCaption, &e.feedbackSlider, &e.modeBox, &e.glideSlider, &e.driftSlider,
                                       &e.effectSliders[0], &e.effectSliders[1], &e.effectSliders[2], &e.chorusTypeBox,
                                       &e.masterSlider });
    for (size_t n = 0; n < 6; ++n)
        for (size_t k = 0; k < 8; ++k)
            if (n != 5 || k != 3)
                expected.push_back (&e.operatorSliders[n][k]);
    expected.insert (expected.end(), { &e.adsrVisualizer, &e.logoButton, &e.aboutBubble, &e.presetPanel, &e.randomiseButton,
                                       &e.updateChecker });

    const auto& children = e.getChildren();
    ASSERT_GE (children.size(), (int) expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (children[(int) i], expected[i]) << "child " << i;
    // Above them only the framework's resize corner.
    for (int i = (int) expected.size(); i < children.size(); ++i)
        EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (children[i]), nullptr) << "child " << i;
}

TEST (EditorLayout, PageTextBoxesScaleWithTheWindow)
{
    // 65 x 24 and 55 x 24 at the default size; twice that at twice the size.
    for (const auto& [w, h, knobBox, sliderBox, boxHeight] : { std::tuple { 1036, 665, 65, 55, 24 }, std::tuple { 2072, 1330, 130, 110, 48 } })
    {
        OpenEditor open (w, h);
        auto& e = *open.editor;
        EXPECT_EQ (e.operatorSliders[0][0].getTextBoxWidth(), knobBox);
        EXPECT_EQ (e.operatorSliders[0][0].getTextBoxHeight(), boxHeight);
        EXPECT_EQ (e.operatorSliders[0][5].getTextBoxWidth(), sliderBox);
        EXPECT_EQ (e.feedbackSlider.getTextBoxWidth(), knobBox);
        EXPECT_EQ (e.modSliders[0].getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FLOAT_EQ (e.customLookAndFeel.scale, (float) w / 1555.0f);
        EXPECT_FLOAT_EQ (e.updateCheckerLookAndFeel.scale, 1.0f);
    }
}

TEST (EditorLayout, FeedbackTakesTheVelocityPlaceOnPageSix)
{
    OpenEditor open;
    auto& e = *open.editor;
    EXPECT_EQ (e.feedbackSlider.getBounds(), e.operatorSliders[0][3].getBounds());
}

TEST (EditorPages, FirstOpeningShowsPageOne)
{
    OpenEditor open;
    auto& e = *open.editor;
    EXPECT_EQ (e.currentOperatorPage, 0);
    EXPECT_TRUE (e.operatorTabs[0].getToggleState());
    EXPECT_EQ (e.adsrVisualizer.getOperator(), 1);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_TRUE (e.operatorSliders[0][(size_t) k].isVisible()) << k;
        EXPECT_FALSE (e.operatorSliders[1][(size_t) k].isVisible()) << k;
    }
    EXPECT_EQ (e.operatorCaption.getText(), "Velocity sens.");
    EXPECT_FALSE (e.feedbackSlider.isVisible());
}

TEST (EditorPages, TabSixShowsSevenControlsAndFeedback)
{
    OpenEditor open;
    auto& e = *open.editor;
    e.operatorTabs[5].triggerClick();
    UiTest::runMessagesFor (20);

    EXPECT_EQ (e.currentOperatorPage, 5);
    EXPECT_TRUE (e.operatorTabs[5].getToggleState());
    EXPECT_FALSE (e.operatorTabs[0].getToggleState()) << "one radio group";
    int shown = 0;
    for (auto& page : e.operatorSliders)
        for (auto& control : page)
            shown += control.isVisible() ? 1 : 0;
    EXPECT_EQ (shown, 7);
    EXPECT_FALSE (e.operatorSliders[5][3].isVisible()) << "operator 6 has no velocity control";
    EXPECT_EQ (e.operatorSliders[5][3].getParentComponent(), nullptr);
    EXPECT_TRUE (e.feedbackSlider.isVisible());
    EXPECT_EQ (e.operatorCaption.getText(), "Feedback");
    EXPECT_EQ (e.adsrVisualizer.getOperator(), 6);

    e.operatorTabs[0].triggerClick();
    UiTest::runMessagesFor (20);
    EXPECT_EQ (e.operatorCaption.getText(), "Velocity sens.");
    EXPECT_FALSE (e.feedbackSlider.isVisible());
    EXPECT_TRUE (e.operatorSliders[0][3].isVisible());
}

TEST (EditorControls, EveryControlIsBoundToItsParameter)
{
    // A host-side change reaches each control, and a control change reaches the parameter.
    OpenEditor open;
    auto& e = *open.editor;
    const struct { juce::String id; juce::Slider& control; float plain; } knobs[] {
        { "mod_4_2", e.modSliders[4], 0.25f }, { "op_3_level", e.levelSliders[2], 0.5f },
        { "op_6_feedback", e.feedbackSlider, 0.3f }, { "glide", e.glideSlider, 0.2f },
        { "drift", e.driftSlider, 0.4f }, { "chorus_mix", e.effectSliders[0], 0.6f },
        { "reverb_size", e.effectSliders[2], 4.0f }, { "master_out", e.masterSlider, -6.0f },
        { "op_2_ratio", e.operatorSliders[1][0], 3.0f }, { "op_5_release", e.operatorSliders[4][7], 1.5f },
    };
    for (const auto& knob : knobs)
    {
        open.setParameter (knob.id, knob.plain);
        UiTest::runMessagesFor (10);
        EXPECT_NEAR (knob.control.getValue(), knob.plain, 1e-3) << knob.id;
    }

    e.operatorSliders[3][6].setValue (0.42, juce::sendNotificationSync);   // op 4 sustain
    EXPECT_NEAR (open.processor.valueTreeState.getRawParameterValue ("op_4_sustain")->load(), 0.42f, 1e-4f);

    e.shapeBoxes[2].setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (open.processor.valueTreeState.getRawParameterValue ("op_3_shape")->load(), 3.0f) << "item ID k + 1 is index k";
    e.chorusTypeBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (open.processor.valueTreeState.getRawParameterValue ("chorus_type")->load(), 2.0f);
}

TEST (EditorControls, GlideIsEnabledOnlyInMono)
{
    OpenEditor open;
    auto& e = *open.editor;
    EXPECT_FALSE (e.glideSlider.isEnabled());

    e.modeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (e.glideSlider.isEnabled()) << "at once";

    open.setParameter ("mode", 0.0f);
    UiTest::runMessagesFor (20);
    EXPECT_FALSE (e.glideSlider.isEnabled()) << "host change";

    // A preset that stores mono mode.
    auto state = open.processor.valueTreeState.copyState();
    for (auto child : state)
        if (child.getProperty ("id").toString() == "mode")
            child.setProperty ("value", 1.0f, nullptr);
    open.processor.valueTreeState.replaceState (state);
    UiTest::runMessagesFor (20);
    EXPECT_TRUE (e.glideSlider.isEnabled()) << "state replaced";
}

TEST (EditorControls, ShapeAndComboItems)
{
    OpenEditor open;
    auto& e = *open.editor;
    EXPECT_EQ (e.shapeBoxes[0].getNumItems(), 5);
    EXPECT_EQ (e.shapeBoxes[0].getItemText (0), juce::String::charToString (0xF15D));
    EXPECT_EQ (e.shapeBoxes[0].getItemText (4), juce::String::charToString (0xF159));
    EXPECT_EQ (&e.shapeBoxes[0].getLookAndFeel(), &e.fontAudioComboBoxLookAndFeel);
    EXPECT_EQ (e.modeBox.getItemText (1), "Monophonic");
    EXPECT_EQ (e.chorusTypeBox.getItemText (2), "I+II");
    EXPECT_DOUBLE_EQ ((double) e.chorusTypeBox.getProperties()["arrowSize"], (double) 10.745f);
    EXPECT_EQ (e.modSliders[0].getProperties()["knobType"].toString(), "mod");
    EXPECT_EQ (e.levelSliders[0].getProperties()["knobType"].toString(), "carrier");
    EXPECT_EQ (&e.operatorSliders[0][4].getLookAndFeel(), &e.adsrLookAndFeel);
}

TEST (EditorWindowSize, OpeningSizeFromStoredValues)
{
    const struct { int w, h, expectedW, expectedH; } cases[] {
        { 1036, 665, 1036, 665 },    // the default
        { 1500, 700, 1500, 700 },    // within the limits: unchanged
        { 0, 0, 1036, 665 },         // not numbers, or absent and zero
        { -5, 400, 623, 400 },       // the usable height decides
        { 800, -1, 800, 514 },       // the usable width decides
        { 50000, 32000, 10360, 6650 },
        { 5, 3, 103, 66 },
        { 2000, 9000, 2000, 1284 },  // height out of range: the width's height
    };
    for (const auto& c : cases)
    {
        const auto size = WindowSize::opening (c.w, c.h);
        EXPECT_EQ (size, juce::Point<int> (c.expectedW, c.expectedH)) << c.w << " x " << c.h;
    }
}

TEST (EditorWindowSize, DamagedPropertiesFileOpensAtAnAllowedSize)
{
    KelvraAudioProcessor processor;
    processor.propertiesFile.setValue ("WindowWidth", "wide");
    processor.propertiesFile.setValue ("WindowHeight", -40);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (editor->getWidth(), 1036);
    EXPECT_EQ (editor->getHeight(), 665);
}

TEST (EditorWindowSize, ResizingKeepsTheAspectRatioWithinTheLimits)
{
    OpenEditor open;
    auto& e = *open.editor;
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    for (const auto& wanted : { juce::Rectangle<int> (0, 0, 20000, 300), juce::Rectangle<int> (0, 0, 40, 30),
                                juce::Rectangle<int> (0, 0, 1500, 1500) })
    {
        constrainer->setBoundsForComponent (&e, wanted, false, false, true, true);
        EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1036.0 / 665.0, 0.02) << wanted.toString();
        EXPECT_GE (e.getWidth(), 103);
        EXPECT_LE (e.getWidth(), 10360);
        EXPECT_GE (e.getHeight(), 66);
        EXPECT_LE (e.getHeight(), 6650);
    }
}

TEST (EditorWindowSize, SizeIsKeptAcrossEditorsAndUnchangedSizesWriteNothing)
{
    KelvraAudioProcessor processor;
    const auto file = processor.propertiesFile.getFile();
    processor.propertiesFile.clear();   // as on a first start
    file.deleteFile();
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (editor->getWidth(), 1036);
    }
    ASSERT_TRUE (file.existsAsFile()) << "the first closing writes the two keys";
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (1200, 770);
    }
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (editor->getWidth(), 1200);
        EXPECT_EQ (editor->getHeight(), 770);
    }
    file.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0));
    const auto stamp = file.getLastModificationTime();
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    }
    EXPECT_EQ (file.getLastModificationTime(), stamp) << "an unchanged size writes nothing";
    EXPECT_EQ (processor.propertiesFile.getIntValue ("WindowWidth"), 1200);
}
