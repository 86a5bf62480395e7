/*
 * Checks the editor's layout, page switching, control wiring and window sizing. Most layout checks
 * compare each child's bounds with a design rectangle from DesignCanvas mapped to the current
 * window size. They also check the z-order of the children, which page controls are shown, and how
 * a stored, damaged or resized window size is turned into the opening size, constrainer limits and
 * saved keys. OpenEditor supplies a processor with its editor; other tests build a processor,
 * write WindowWidth and WindowHeight into its properties file, and then call createEditor so the
 * stored size is read.
 */
#include "tests/ui/editor/DesignCanvas.h"
#include "tests/ui/editor/EditorTestSupport.h"
#include "ui/editor/WindowSize.h"

#include <gtest/gtest.h>

using EditorTest::OpenEditor;

TEST (EditorLayout, DefaultSizeNumbers)
{
    OpenEditor open;
    auto& e = *open.editor;
    ASSERT_EQ (e.getWidth(), 1036);
    ASSERT_EQ (e.getHeight(), 665);

    // Fixed pixel rectangles at the default 1036 x 665 size. Each row carries a name that gtest
    // prints on failure, so a wrong row can be found without counting.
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

    // 24.98 is the keyboard's key width at this size; the 0.005 tolerance allows for float error
    // only.
    EXPECT_NEAR (e.keyboardComponent.getKeyWidth(), 24.98f, 0.005f);
    // matrixKnob takes (column, row) and returns a pointer; cells with row greater than column
    // return null, so (1, 2) has no knob.
    EXPECT_EQ (e.matrixKnob (1, 2), nullptr) << "cells above the diagonal are empty";
}

namespace
{
// Every child where the design numbers put it at the editor's current size, and the
// page text boxes at their scaled sizes.
void expectEveryRectangle (KelvraAudioProcessorEditor& e)
{
    using namespace DesignCanvas;
    // Both the mapping lambda and the later checks use the size the editor actually has, so the
    // same expectations hold at any size.
    const auto W = e.getWidth(), H = e.getHeight();
    const auto at = [W, H] (Rect r) { return inWindow (r, W, H); };

    // Rows hold references, so the table checks the editor's real children rather than copies.
    struct Row { juce::String what; juce::Component& component; Rect place; };
    std::vector<Row> table {
        { "logo", e.logoButton, logo }, { "dice", e.randomiseButton, dice }, { "master", e.masterSlider, master },
        { "chorus mix", e.effectSliders[0], chorusMix }, { "chorus type", e.chorusTypeBox, chorusType },
        { "reverb mix", e.effectSliders[1], reverbMix }, { "reverb size", e.effectSliders[2], reverbSize },
        { "glide", e.glideSlider, glide }, { "drift", e.driftSlider, drift }, { "mode", e.modeBox, mode },
        { "caption", e.operatorCaption, caption }, { "envelope view", e.adsrVisualizer, envelopeView },
        { "feedback", e.feedbackSlider, page[3] },
    };
    // Adds each operator's shape box, tab and eight page controls except velocity on operator 6,
    // which gives 47 page controls. With the 13 fixed rows and 21 matrix cells, the table has 93
    // rows.
    for (int n = 1; n <= 6; ++n)
    {
        const auto number = juce::String (n);
        // n runs from 1 because shapeBox and tab take operator numbers, while the arrays are
        // indexed from 0.
        const auto index = (size_t) n - 1;
        table.push_back ({ "shape box " + number, e.shapeBoxes[index], shapeBox (n) });
        table.push_back ({ "tab " + number, e.operatorTabs[index], tab (n) });
        for (size_t k = 0; k < 8; ++k)
            if (n != 6 || k != 3) // operator 6 has no velocity control
                table.push_back ({ "operator " + number + " control " + juce::String (k), e.operatorSliders[index][k], page[k] });
    }
    // Only cells with r <= c exist, so 1 + 2 + ... + 6 = 21 cells; dereferencing a null cell would
    // crash, so the loop never reaches r > c.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r <= c; ++r)
            table.push_back ({ "cell (" + juce::String (c) + ", " + juce::String (r) + ")", *e.matrixKnob (c, r), cell (c, r) });

    for (const auto& row : table)
        EXPECT_EQ (row.component.getBounds(), at (row.place)) << row.what;

    // The keyboard inside its area by W / 350 truncated; the update checker in window pixels.
    EXPECT_EQ (e.keyboardComponent.getBounds(), at (keyboardArea).reduced ((int) ((float) W / 350.0f)));
    // The update checker does not scale: it is always 200 x 60 at 10 pixels from the left and 70
    // from the bottom.
    EXPECT_EQ (e.updateChecker.getBounds(), juce::Rectangle<int> (10, H - 70, 200, 60));

    // The preset panel holds both areas; its buttons are (height / 1.03) wide.
    auto steps = at (presetSteps), files = at (presetFiles);
    // The two areas are first mapped into the window; their union is then the panel's own bounds.
    const auto panel = steps.getUnion (files);
    auto& p = e.presetPanel;
    EXPECT_EQ (p.getBounds(), panel);
    // The panel's buttons are positioned relative to the panel, so both areas are shifted into its
    // coordinates before they are split.
    steps -= panel.getPosition();
    files -= panel.getPosition();
    // For example, a height of 28 gives 28 / 1.03 = 27.18, rounded to 27, for each arrow button;
    // the combo box gets what remains between them.
    const auto buttonWidth = juce::roundToInt ((float) steps.getHeight() / 1.03f);
    EXPECT_EQ (p.prevButton.getBounds(), steps.removeFromLeft (buttonWidth));
    EXPECT_EQ (p.nextButton.getBounds(), steps.removeFromRight (buttonWidth));
    EXPECT_EQ (p.presetCombo.getBounds(), steps);
    // Integer halving gives any odd pixel to load: a width of 101 gives save 50 and load 51.
    EXPECT_EQ (p.saveButton.getBounds(), files.removeFromLeft (files.getWidth() / 2));
    EXPECT_EQ (p.loadButton.getBounds(), files);

    // Text boxes: widths 65 and 55 of a 1036.6666 wide window, height 24 of 665.3333.
    const auto knobBox = juce::roundToInt ((float) W * 65.0f / 1036.6666f);
    const auto sliderBox = juce::roundToInt ((float) W * 55.0f / 1036.6666f);
    const auto boxHeight = juce::roundToInt ((float) H * 24.0f / 665.3333f);
    // Rotary page controls and the feedback knob use the knob width; the linear ones at indices 4
    // and 7 use the slider width checked next.
    for (auto* knob : std::initializer_list<juce::Slider*> { &e.operatorSliders[0][0], &e.operatorSliders[5][2], &e.feedbackSlider })
        EXPECT_EQ (juce::Point<int> (knob->getTextBoxWidth(), knob->getTextBoxHeight()), juce::Point<int> (knobBox, boxHeight));
    for (auto* slider : { &e.operatorSliders[0][4], &e.operatorSliders[5][7] })
        EXPECT_EQ (juce::Point<int> (slider->getTextBoxWidth(), slider->getTextBoxHeight()), juce::Point<int> (sliderBox, boxHeight));
}
} // namespace

TEST (EditorLayout, EveryFixedRectangleAtTheDefaultSize)
{
    OpenEditor open;
    // ASSERT stops here if the default size itself changed, since every later expectation would
    // then fail for the same reason.
    ASSERT_EQ (open.editor->getWidth(), 1036);
    ASSERT_EQ (open.editor->getHeight(), 665);
    expectEveryRectangle (*open.editor);
}

// At the default size W / 1555 and H / 998 almost agree; at these shapes a height
// scaled by the width, or a width by the height, lands elsewhere.
TEST (EditorLayout, EveryRectangleAtAStoredSizeOfAnotherShape)
{
    // At 1500 x 700, W / 1555 = 0.965 but H / 998 = 0.701; at 800 x 900 the two are 0.514 and
    // 0.902, so a mixed-up axis shows as a wrong rectangle.
    for (const auto& [w, h] : { std::pair { 1500, 700 }, std::pair { 800, 900 } })
    {
        SCOPED_TRACE (std::to_string (w) + " x " + std::to_string (h));
        // Each shape needs a fresh processor so that its stored size is the one the editor reads.
        KelvraAudioProcessor processor;
        processor.propertiesFile.setValue ("WindowWidth", w);
        processor.propertiesFile.setValue ("WindowHeight", h);
        std::unique_ptr<KelvraAudioProcessorEditor> editor (dynamic_cast<KelvraAudioProcessorEditor*> (processor.createEditor()));
        ASSERT_EQ (editor->getWidth(), w) << "a stored size within the limits opens unchanged";
        ASSERT_EQ (editor->getHeight(), h);
        expectEveryRectangle (*editor);
        // The look-and-feel scale follows the width alone, even when the height gives a different
        // factor.
        EXPECT_FLOAT_EQ (editor->customLookAndFeel.scale, (float) w / 1555.0f);

        const auto name = "editor-" + juce::String (w) + "x" + juce::String (h) + ".png";
        // The written picture is kept for inspection; an empty returned string is expected, so any
        // other text is printed as the failure.
        EXPECT_EQ (UiTest::writePicture (UiTest::render (*editor), UiTest::pictureFolder().getChildFile (name), w, h), "");
    }
}

TEST (EditorLayout, ChildrenStackFromTheKeyboardUpToTheUpdateChecker)
{
    OpenEditor open;
    auto& e = *open.editor;
    // In JUCE, child index 0 is the back-most component, so this list runs from the keyboard at
    // the back to the update checker at the front.
    std::vector<juce::Component*> expected { &e.keyboardComponent };
    for (auto& knob : e.modSliders)
        expected.push_back (&knob);
    for (size_t n = 0; n < 6; ++n)
        expected.insert (expected.end(), { &e.levelSliders[n], &e.operatorTabs[n], &e.shapeBoxes[n] });
    expected.insert (expected.end(), { &e.operatorCaption, &e.feedbackSlider, &e.modeBox, &e.glideSlider, &e.driftSlider,
                                       &e.effectSliders[0], &e.effectSliders[1], &e.effectSliders[2], &e.chorusTypeBox,
                                       &e.masterSlider });
    // The velocity control of operator 6 (n 5, k 3) is skipped because it is never added as a
    // child.
    for (size_t n = 0; n < 6; ++n)
        for (size_t k = 0; k < 8; ++k)
            if (n != 5 || k != 3)
                expected.push_back (&e.operatorSliders[n][k]);
    expected.insert (expected.end(), { &e.adsrVisualizer, &e.logoButton, &e.aboutBubble, &e.presetPanel, &e.randomiseButton,
                                       &e.updateChecker });

    const auto& children = e.getChildren();
    // ASSERT first, so the indexed loop below cannot read past the end of the children.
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
        // The matrix knobs show no text box at any size.
        EXPECT_EQ (e.modSliders[0].getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FLOAT_EQ (e.customLookAndFeel.scale, (float) w / 1555.0f);
        // The update checker's look stays at scale 1, matching its fixed 200 x 60 bounds.
        EXPECT_FLOAT_EQ (e.updateCheckerLookAndFeel.scale, 1.0f);
    }
}

TEST (EditorLayout, FeedbackTakesTheVelocityPlaceOnPageSix)
{
    OpenEditor open;
    auto& e = *open.editor;
    // Page one's control at index 3 occupies the velocity slot, page[3], which feedback reuses on
    // page six.
    EXPECT_EQ (e.feedbackSlider.getBounds(), e.operatorSliders[0][3].getBounds());
}

TEST (EditorPages, FirstOpeningShowsPageOne)
{
    OpenEditor open;
    auto& e = *open.editor;
    // currentOperatorPage is 0-based, while the envelope view's operator number is 1-based.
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
    // The tab click is handled through the message loop, so messages are run before the result is
    // checked.
    UiTest::runMessagesFor (20);

    EXPECT_EQ (e.currentOperatorPage, 5);
    EXPECT_TRUE (e.operatorTabs[5].getToggleState());
    EXPECT_FALSE (e.operatorTabs[0].getToggleState()) << "one radio group";
    // The count runs over all six pages; exactly 7 means every other page is hidden and page six
    // lacks only its velocity control.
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

TEST (EditorControls, GlideIsEnabledOnlyInMono)
{
    OpenEditor open;
    auto& e = *open.editor;
    EXPECT_FALSE (e.glideSlider.isEnabled());

    // Id 2 is the item at index 1, "Monophonic"; a synchronous notification makes the change
    // visible without running messages.
    e.modeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (e.glideSlider.isEnabled()) << "at once";

    // A parameter change from outside arrives asynchronously, so the test runs messages before
    // checking.
    open.setParameter ("mode", 0.0f);
    UiTest::runMessagesFor (20);
    EXPECT_FALSE (e.glideSlider.isEnabled()) << "host change";

    // A preset that stores mono mode.
    auto state = open.processor.valueTreeState.copyState();
    // Only the child whose id is "mode" is changed, so the replaced state differs from the current
    // one in that value alone.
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
    // The expected value is the float 10.745 widened to double, so the comparison matches a
    // property stored from a float.
    EXPECT_DOUBLE_EQ ((double) e.chorusTypeBox.getProperties()["arrowSize"], (double) 10.745f);
    EXPECT_EQ (e.modSliders[0].getProperties()["knobType"].toString(), "mod");
    EXPECT_EQ (e.levelSliders[0].getProperties()["knobType"].toString(), "carrier");
    EXPECT_EQ (&e.operatorSliders[0][4].getLookAndFeel(), &e.adsrLookAndFeel);
}

TEST (EditorWindowSize, OpeningSizeFromStoredValues)
{
    // Each row lists the stored width and height, then the expected opening size. Limits are a
    // tenth and ten times 1036 x 665: 103 x 66 up to 10360 x 6650. One bad side is derived from
    // the other at the 1036 / 665 ratio: 400 * 1036 / 665 = 623.2, giving 623; 800 * 665 / 1036 =
    // 513.5, giving 514; 2000 * 665 / 1036 = 1283.8, giving 1284.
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
    // A non-numeric width and a negative height together must still produce the default size.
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
    // The three requests are far too wide, below the minimum, and square. The flags stretch only
    // the bottom and right edges, as a drag of the corner does.
    for (const auto& wanted : { juce::Rectangle<int> (0, 0, 20000, 300), juce::Rectangle<int> (0, 0, 40, 30),
                                juce::Rectangle<int> (0, 0, 1500, 1500) })
    {
        constrainer->setBoundsForComponent (&e, wanted, false, false, true, true);
        // A ratio tolerance of 0.02 allows for rounding to whole pixels.
        EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1036.0 / 665.0, 0.02) << wanted.toString();
        EXPECT_GE (e.getWidth(), 103);
        EXPECT_LE (e.getWidth(), 10360);
        EXPECT_GE (e.getHeight(), 66);
        EXPECT_LE (e.getHeight(), 6650);
    }
}

// What a host reads from the editor's constrainer: the ratio 1036 / 665 as a
// single-precision value, a tenth and ten times the default size; a stored size of
// another shape leaves them as they are.
TEST (EditorWindowSize, TheHostSeesTheRatioAndLimitsExactly)
{
    for (const auto& [w, h] : { std::pair { 1036, 665 }, std::pair { 1500, 700 } })
    {
        KelvraAudioProcessor processor;
        processor.propertiesFile.setValue ("WindowWidth", w);
        processor.propertiesFile.setValue ("WindowHeight", h);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_EQ (editor->getWidth(), w);
        ASSERT_TRUE (editor->isResizable());
        const auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        // Exact equality against the single-precision quotient widened to double, not against
        // 1036.0 / 665.0 computed in double; a double-computed ratio would fail this check.
        EXPECT_EQ (constrainer->getFixedAspectRatio(), (double) (1036.0f / 665.0f))
            << juce::String (constrainer->getFixedAspectRatio(), 17) << " at " << w << " x " << h;
        EXPECT_EQ (constrainer->getMinimumWidth(), 103);
        EXPECT_EQ (constrainer->getMinimumHeight(), 66);
        EXPECT_EQ (constrainer->getMaximumWidth(), 10360);
        EXPECT_EQ (constrainer->getMaximumHeight(), 6650);
    }
}

TEST (EditorWindowSize, SizeIsKeptAcrossEditorsAndUnchangedSizesWriteNothing)
{
    KelvraAudioProcessor processor;
    const auto file = processor.propertiesFile.getFile();
    // Clearing the properties and deleting the file makes the first editor open with nothing
    // stored.
    processor.propertiesFile.clear();   // as on a first start
    file.deleteFile();
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (editor->getWidth(), 1036);
    }
    // The file only exists here because closing the first editor wrote the size keys.
    ASSERT_TRUE (file.existsAsFile()) << "the first closing writes the two keys";
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // The resized size must survive this editor's destruction and be read by the next one.
        editor->setSize (1200, 770);
    }
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (editor->getWidth(), 1200);
        EXPECT_EQ (editor->getHeight(), 770);
    }
    // An old timestamp is set so that any write by the next editor would change it.
    file.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0));
    const auto stamp = file.getLastModificationTime();
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    }
    EXPECT_EQ (file.getLastModificationTime(), stamp) << "an unchanged size writes nothing";
    // The earlier resized width is still stored, so nothing overwrote it.
    EXPECT_EQ (processor.propertiesFile.getIntValue ("WindowWidth"), 1200);
}
