/*
 * Checks RadioButtonAttachment, which ties three radio buttons to a choice parameter "wave" with
 * four values. The parameter's index selects the matching button through an asynchronous update,
 * and a click writes that button's index to the parameter as one host gesture. Each fixture builds
 * a TestProcessor, three WatchedToggle buttons in radio group 7 under one panel, and the
 * attachment. uitest::deliverPendingMessages runs the posted updates, and WatchedToggle records
 * whether each toggle change happened on the message thread.
 */
#include "tests/libraries/ui/UiTestSupport.h"
#include "libraries/ui/RadioButtonAttachment.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// A toggle button that notes each change of its toggle state and the thread it came on.
struct WatchedToggle : juce::ToggleButton
{
    // Called for state changes other than toggling too, so comparing with lastState keeps one
    // entry per real toggle change.
    void buttonStateChanged() override
    {
        if (getToggleState() != lastState)
        {
            lastState = getToggleState();
            changes.push_back ({ juce::MessageManager::getInstance()->isThisTheMessageThread(), lastState });
        }
    }

    struct Change
    {
        bool onMessageThread, on;
    };
    bool lastState = false;
    std::vector<Change> changes;
};

// Three radio buttons on "wave", a choice of four.
class RadioButtonAttachmentTest : public ::testing::Test
{
protected:
    RadioButtonAttachmentTest()
    {
        for (auto& button : buttons)
        {
            panel.addAndMakeVisible (button); // a radio group works among siblings
            button.setRadioGroupId (7);
            // Lets triggerClick turn a button on, as a user's click would.
            button.setClickingTogglesState (true);
        }
        // Made after the buttons join their group, so the initial index 0 selects the first
        // button.
        attachment = std::make_unique<quor::RadioButtonAttachment> (
            processor.state, "wave", juce::Array<juce::Button*> { &buttons[0], &buttons[1], &buttons[2] });
    }

    std::string selection() const
    {
        std::string on;
        for (const auto& button : buttons)
            on += button.getToggleState() ? '1' : '0';
        return on;
    }

    // triggerClick posts the click as a message, so pending messages are run before the result is
    // checked.
    void click (juce::Button& button)
    {
        button.triggerClick();
        uitest::deliverPendingMessages();
    }

    uitest::TestProcessor processor;
    juce::Component panel;
    WatchedToggle buttons[3];
    std::unique_ptr<quor::RadioButtonAttachment> attachment;
};
} // namespace

TEST_F (RadioButtonAttachmentTest, TheParametersIndexSelectsItsButtonAfterTheAsyncUpdate)
{
    EXPECT_EQ (selection(), "100");

    // convertTo0to1 (2.0f) gives the normalised value for index 2, the third button.
    processor.parameter ("wave").setValueNotifyingHost (processor.parameter ("wave").convertTo0to1 (2.0f));
    EXPECT_EQ (selection(), "100"); // posted, not yet run
    uitest::deliverPendingMessages();
    EXPECT_EQ (selection(), "001");

    // Normalised 1.0 is index 3, one past the three buttons; the parameter holds 3 while the
    // selection keeps the last matched button.
    processor.parameter ("wave").setValueNotifyingHost (1.0f); // index 3: no button
    uitest::deliverPendingMessages();
    EXPECT_EQ (processor.raw ("wave"), 3.0f);
    EXPECT_EQ (selection(), "001");
}

TEST_F (RadioButtonAttachmentTest, ChangesFromAnotherThreadArriveOnTheMessageThread)
{
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    for (auto& button : buttons)
        button.changes.clear(); // the first button turned on when the attachment was made
    // The worker thread is joined, so the change has fully happened off the message thread before
    // any check runs.
    std::thread automation ([this] { processor.parameter ("wave").setValueNotifyingHost (1.0f / 3.0f); });
    automation.join();
    EXPECT_EQ (selection(), "100") << "nothing changes before the message loop runs";
    for (const auto& button : buttons)
        EXPECT_TRUE (button.changes.empty());

    uitest::deliverPendingMessages();
    EXPECT_EQ (selection(), "010");
    // Button 2 turned on, and button 1 off by the radio group, both on the message thread.
    ASSERT_EQ (buttons[0].changes.size(), 1u);
    ASSERT_EQ (buttons[1].changes.size(), 1u);
    EXPECT_TRUE (buttons[1].changes[0].on);
    EXPECT_TRUE (buttons[1].changes[0].onMessageThread);
    EXPECT_FALSE (buttons[0].changes[0].on);
    EXPECT_TRUE (buttons[0].changes[0].onMessageThread);
    EXPECT_TRUE (buttons[2].changes.empty());
}

TEST_F (RadioButtonAttachmentTest, AClickWritesItsIndexAsOneGestureEvenWhenAlreadySelected)
{
    // Counts the gesture starts, gesture ends and values the parameter sends to the host.
    uitest::HostRecorder host (processor.parameter ("wave"));

    click (buttons[1]);
    EXPECT_EQ (selection(), "010");
    EXPECT_EQ (processor.raw ("wave"), 1.0f);
    EXPECT_EQ (host.gestureStarts, 1);
    EXPECT_EQ (host.gestureEnds, 1);
    EXPECT_EQ (host.values.size(), 1); // the button turned off by the group wrote nothing

    // Clicking the button that is already selected still writes its index and counts a new
    // gesture.
    click (buttons[1]);
    EXPECT_EQ (processor.raw ("wave"), 1.0f);
    EXPECT_EQ (host.gestureStarts, 2);
    EXPECT_EQ (host.values.size(), 2);

    click (buttons[2]);
    EXPECT_EQ (processor.raw ("wave"), 2.0f);
    EXPECT_EQ (host.gestureStarts, 3);
}

TEST_F (RadioButtonAttachmentTest, AGoneAttachmentNeitherWritesNorFollows)
{
    processor.parameter ("wave").setValueNotifyingHost (processor.parameter ("wave").convertTo0to1 (2.0f));
    attachment.reset(); // with its update still pending
    uitest::deliverPendingMessages();
    // The pending update no longer reaches the buttons, so they keep the start selection.
    EXPECT_EQ (selection(), "100");

    click (buttons[1]);
    // A click no longer writes to the parameter, which stays at index 2.
    EXPECT_EQ (processor.raw ("wave"), 2.0f);
}

TEST (RadioButtonAttachmentMissing, AnUnknownParameterChangesNothing)
{
    uitest::TestProcessor processor;
    juce::Component panel;
    juce::ToggleButton a, b;
    panel.addAndMakeVisible (a);
    panel.addAndMakeVisible (b);
    a.setRadioGroupId (1);
    b.setRadioGroupId (1);
    b.setClickingTogglesState (true);
    // With an unknown id, the buttons are expected to behave as a plain radio group.
    quor::RadioButtonAttachment attachment (processor.state, "no_such_parameter", { &a, &b });
    b.triggerClick();
    uitest::deliverPendingMessages();
    EXPECT_TRUE (b.getToggleState());
    EXPECT_FALSE (a.getToggleState());
}
