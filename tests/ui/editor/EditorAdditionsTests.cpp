/*
 * Checks the editor's added pieces against fixed numbers. It covers the bounds of the update
 * checker and of the preset panel's buttons, and the properties set on the buttons and boxes. It
 * also covers the about bubble's text and position at two window heights, what the dice does to
 * the patch and to the page shown, and the update box staying hidden. Each test opens its own
 * editor through OpenEditor, so no state carries from one test to the next.
 */
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

using EditorTest::OpenEditor;

TEST (EditorAdditions, LayoutAtTheDefaultSize)
{
    OpenEditor open;
    auto& e = *open.editor;
    auto& panel = e.presetPanel;
    // The panel's children are placed relative to the panel, which itself sits at 380,22. Along
    // the row: previous 0–41, box 41–272, next 272–313, a 16-pixel gap, save 329–371, and open
    // 371–414, which ends at the panel's width of 414.
    const struct { const char* what; juce::Component& component; juce::Rectangle<int> bounds; } table[] {
        { "update checker", e.updateChecker, { 10, 595, 200, 60 } },
        { "preset panel", panel, { 380, 22, 414, 42 } },
        { "previous", panel.prevButton, { 0, 0, 41, 42 } },
        { "preset box", panel.presetCombo, { 41, 0, 231, 42 } },
        { "next", panel.nextButton, { 272, 0, 41, 42 } },
        { "save", panel.saveButton, { 329, 0, 42, 42 } },
        { "open", panel.loadButton, { 371, 0, 43, 42 } },
    };
    for (const auto& row : table)
        EXPECT_EQ (row.component.getBounds(), row.bounds) << row.what;

    // Calling the panel's resized again must leave the previous button where the editor put it.
    panel.resized();
    EXPECT_EQ (panel.prevButton.getBounds(), juce::Rectangle<int> (0, 0, 41, 42)) << "the panel's own layout stays off";
}

TEST (EditorAdditions, PresetButtonsAreStyledAndStepButtonsShowNoText)
{
    OpenEditor open;
    auto& panel = open.editor->presetPanel;
    EXPECT_TRUE (panel.prevButton.getButtonText().isEmpty());
    EXPECT_TRUE (panel.nextButton.getButtonText().isEmpty());
    for (auto* button : { &panel.prevButton, &panel.nextButton })
        EXPECT_DOUBLE_EQ ((double) button->getProperties()["fontScale"], (double) 1.2f);
    for (auto* button : { &panel.saveButton, &panel.loadButton })
        EXPECT_DOUBLE_EQ ((double) button->getProperties()["fontScale"], (double) 1.5f);
    for (auto* button : { &panel.prevButton, &panel.nextButton, &panel.saveButton, &panel.loadButton })
    {
        EXPECT_TRUE (button->getProperties().contains ("presetButton"));
        // A button colour with alpha 0 gives the preset buttons no fill of their own.
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId).getAlpha(), 0);
    }
    EXPECT_DOUBLE_EQ ((double) panel.presetCombo.getProperties()["arrowSize"], (double) 10.745f);
    EXPECT_DOUBLE_EQ ((double) open.editor->modeBox.getProperties()["arrowSize"], (double) 10.745f);

    auto& dice = open.editor->randomiseButton;
    EXPECT_EQ (dice.getButtonText(), juce::String::charToString (0xF174));
    EXPECT_TRUE (dice.getProperties().contains ("fontAudio"));
    EXPECT_DOUBLE_EQ ((double) dice.getProperties()["fontScale"], (double) 1.8f);
}

TEST (EditorAdditions, AboutBubbleFollowsTheWindowHeight)
{
    // The target y is the height divided by 4.25 and rounded: 665 / 4.25 = 156.47 gives 156, and
    // 332 / 4.25 = 78.12 gives 78.
    struct Case { int width, height, targetY; };
    juce::Point<int> sizes[2];
    int index = 0;
    for (const auto& c : { Case { 1036, 665, 156 }, Case { 518, 332, 78 } })
    {
        OpenEditor open (c.width, c.height);
        auto& e = *open.editor;
        EXPECT_FALSE (e.aboutBubble.isVisible());
        e.logoButton.triggerClick();
        // The bubble is shown after the click has been handled, so 30 ms of messages run before
        // its visibility is read.
        UiTest::runMessagesFor (30);
        ASSERT_TRUE (e.aboutBubble.isVisible());

        const auto text = e.buildAboutText();
        ASSERT_EQ (text.getNumAttributes(), 3);
        EXPECT_EQ (text.getText(), "Kelvra\nv1.0.0\nFont used: Lato\n");
        // The first attribute's font height scales with the window height: 665 / 24 ≈ 27.7 and 332
        // / 24 ≈ 13.8.
        EXPECT_FLOAT_EQ (text.getAttribute (0).font.getHeight(), (float) c.height / 24.0f);
        EXPECT_TRUE (text.getAttribute (0).font.isBold());
        EXPECT_EQ (text.getAttribute (1).colour.getAlpha(), 0x99);
        EXPECT_EQ (juce::roundToInt ((float) c.height / 4.25f), c.targetY);
        // The bubble points at the editor's left edge, beside the target height.
        EXPECT_LE (e.aboutBubble.getY(), c.targetY + 1);
        EXPECT_GE (e.aboutBubble.getBottom(), c.targetY);
        // Each case records its content size, so the two sizes can be compared after the loop.
        e.aboutBubble.getContentSize (sizes[index].x, sizes[index].y);
        ++index;
    }
    // 332 / 665 ≈ 0.499, so the half-height window must give a bubble about half as large, within
    // 0.05.
    EXPECT_NEAR ((float) sizes[1].y / (float) sizes[0].y, 0.5f, 0.05f) << "proportionally small";
    EXPECT_NEAR ((float) sizes[1].x / (float) sizes[0].x, 0.5f, 0.05f);
}

TEST (EditorAdditions, DiceChangesThePatchAndReturnsToPageOne)
{
    OpenEditor open;
    auto& e = *open.editor;
    // A synchronous notification switches the page at once, so the page index can be read without
    // running messages.
    e.operatorTabs[3].setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (e.currentOperatorPage, 3);
    // The whole state is taken as XML, so a change in any parameter makes the snapshot differ.
    const auto before = open.processor.valueTreeState.copyState().toXmlString();

    e.randomiseButton.triggerClick();
    // The effects of the click are read only after 50 ms of messages have run.
    UiTest::runMessagesFor (50);
    EXPECT_EQ (e.currentOperatorPage, 0);
    EXPECT_TRUE (e.operatorTabs[0].getToggleState());
    EXPECT_TRUE (e.operatorSliders[0][0].isVisible());
    EXPECT_FALSE (e.operatorSliders[3][0].isVisible());
    EXPECT_NE (open.processor.valueTreeState.copyState().toXmlString(), before);
}

TEST (EditorAdditions, WithoutAServerTheUpdateBoxStaysHidden)
{
    OpenEditor open;
    // 300 ms of messages give the check time to finish; the box must still be hidden afterwards,
    // and it must use the editor's own look and feel.
    UiTest::runMessagesFor (300);
    EXPECT_FALSE (open.editor->updateChecker.isVisible());
    EXPECT_EQ (&open.editor->updateChecker.getLookAndFeel(), &open.editor->updateCheckerLookAndFeel);
}
