/*
 * Tests three custom controls: MatrixSlider's click toggle, FocusDelegatingSlider's handing of
 * keyboard focus to a FocusPriorityOwner's target, and TransparentLabel's editor colours. Mouse
 * builds MouseEvents and calls the component's handlers directly, so the knob tests need no
 * window, peer or message loop. The focus tests put a window on the desktop, because only showing
 * components can hold focus. They then pump messages with settle so that focus changes queued by
 * the text box editor have landed before anything is checked.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/controls/FocusPriorityOwner.h"
#include "ui/controls/MatrixSlider.h"
#include "ui/controls/TransparentLabel.h"

#include <gtest/gtest.h>

namespace
{
// Synthetic mouse events on a component, as the mouse source would send them.
struct Mouse
{
    // Only a reference is kept, so the component must outlive the Mouse; the fixture declares knob
    // before mouse for this.
    explicit Mouse (juce::Component& c) : component (c) {}

    // The component is both the event and originating component, the time is now for the event and
    // the press alike, the click count is one, and the press position is always downAt; only the
    // current position and the dragged flag vary.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, bool dragged) const
    {
        const auto time = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, time, downAt, time, 1, dragged };
    }

    // The button and extra flags are merged into one set, and down and up come at the same point
    // with dragged false, so the slider sees a click with no movement.
    void click (juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys extra = {})
    {
        const auto mods = juce::ModifierKeys (button.getRawFlags() | extra.getRawFlags());
        component.mouseDown (event (downAt, mods, false));
        component.mouseUp (event (downAt, mods, false));
    }

    // One drag step straight to the end point, flagged as dragged, then the release there; no
    // intermediate positions are sent.
    void dragBy (juce::Point<float> offset)
    {
        const auto mods = juce::ModifierKeys::leftButtonModifier;
        component.mouseDown (event (downAt, mods, false));
        component.mouseDrag (event (downAt + offset, mods, true));
        component.mouseUp (event (downAt + offset, mods, true));
    }

    juce::Component& component;
    // The centre of the 40 x 40 knob the fixture builds.
    juce::Point<float> downAt { 20.0f, 20.0f };
};

// Rotary with vertical and horizontal drag over 0 to 1, sized but never added to a window.
struct MatrixKnob : ::testing::Test
{
    MatrixKnob()
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setRange (0.0, 1.0);
        knob.setSize (40, 40);
    }
    MatrixSlider knob;
    Mouse mouse { knob };
};
} // namespace

TEST_F (MatrixKnob, PlainClickTogglesBetweenZeroAndOne)
{
    // Only an exact 0 becomes 1; any other value, even 0.01 or the maximum 1.0, becomes 0.
    const struct { double before, after; } cases[] { { 0.0, 1.0 }, { 0.01, 0.0 }, { 1.0, 0.0 }, { 0.5, 0.0 } };
    for (const auto& c : cases)
    {
        knob.setValue (c.before, juce::dontSendNotification);
        mouse.click();
        EXPECT_EQ (knob.getValue(), c.after) << c.before;
    }
}

TEST_F (MatrixKnob, ModifierClicksToggleButRightClicksDoNot)
{
    knob.setValue (0.0, juce::dontSendNotification);
    mouse.click (juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (knob.getValue(), 1.0) << "shift-click";

    knob.setValue (0.0, juce::dontSendNotification);
    // With the popup menu off, the right click cannot open a menu, so the check sees only whether
    // the press toggles.
    knob.setPopupMenuEnabled (false);
    mouse.click (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (knob.getValue(), 0.0) << "right click";
}

TEST_F (MatrixKnob, ADragOfOnePixelDoesNotToggle)
{
    // Dragging up by one pixel moves the value by the drag alone.
    knob.setValue (0.0, juce::dontSendNotification);
    mouse.dragBy ({ 0.0f, -1.0f });
    EXPECT_LT (knob.getValue(), 0.05);

    // A plain juce::Slider built like the knob gets the same one-pixel drag; equal values mean the
    // knob adds nothing of its own to a drag.
    juce::Slider plain;
    plain.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    plain.setRange (0.0, 1.0);
    plain.setSize (40, 40);
    Mouse plainMouse { plain };
    plainMouse.dragBy ({ 0.0f, -1.0f });
    EXPECT_EQ (knob.getValue(), plain.getValue()) << "exactly what the drag did";
}

TEST_F (MatrixKnob, ToggleNotifiesListenersAtOnce)
{
    int changes = 0;
    // The count is read straight after the click with no message pumping, so the change must reach
    // onValueChange synchronously.
    knob.onValueChange = [&] { ++changes; };
    mouse.click();
    EXPECT_EQ (changes, 1);
}

namespace
{
// An editor-like window: names its keyboard as the focus target.
struct FocusOwnerWindow : public juce::Component, public quor::FocusPriorityOwner
{
    // The text box below the slider gives it a Label child for textBoxOf to find, and focusTarget
    // names the keyboard as the component that should receive the focus.
    FocusOwnerWindow()
    {
        keyboard.setWantsKeyboardFocus (true);
        addAndMakeVisible (keyboard);
        addAndMakeVisible (slider);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
        focusTarget = &keyboard;
        setSize (300, 200);
        keyboard.setBounds (0, 150, 300, 50);
        slider.setBounds (0, 0, 80, 120);
    }
    juce::Component keyboard;
    quor::FocusDelegatingSlider slider;
};

// The slider's first Label child, which is its text box; null when the text box style gives none.
juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// Fifty milliseconds of messages, so focus moves and other posted work have run.
void settle()
{
    UiTest::runMessagesFor (50);
}

// Opens the slider's text box editor and closes it without taking the edit.
void openAndCloseTextBox (juce::Slider& slider)
{
    // ASSERT_NE in a void helper returns only from the helper, so the calling test goes on after a
    // failure here.
    auto* textBox = textBoxOf (slider);
    ASSERT_NE (textBox, nullptr);
    textBox->showEditor();
    // True drops the typed text, so only the focus hand-over is exercised, not a value change.
    textBox->hideEditor (true);
    settle();
}
} // namespace

TEST (FocusDelegatingSlider, NeverTakesTheFocus)
{
    quor::FocusDelegatingSlider slider;
    EXPECT_FALSE (slider.getWantsKeyboardFocus());
    EXPECT_FALSE (slider.getMouseClickGrabsKeyboardFocus());
}

TEST (FocusDelegatingSlider, ClosingTheTextBoxEditorHandsFocusToTheOwnersTarget)
{
    FocusOwnerWindow window;
    // Focus can only land on showing components, so the window must be on the desktop.
    window.addToDesktop (0);
    window.setVisible (true);
    settle();

    auto* textBox = textBoxOf (window.slider);
    ASSERT_NE (textBox, nullptr);
    textBox->showEditor();
    settle();
    ASSERT_NE (textBox->getCurrentTextEditor(), nullptr);
    textBox->getCurrentTextEditor()->setText ("0.5");
    // False keeps the edit, which is why the value reads 0.5 afterwards.
    textBox->hideEditor (false);
    settle();

    EXPECT_TRUE (window.keyboard.hasKeyboardFocus (false));
    EXPECT_DOUBLE_EQ (window.slider.getValue(), 0.5);
}

TEST (FocusDelegatingSlider, StaysRegisteredWithANewTextBox)
{
    FocusOwnerWindow window;
    window.addToDesktop (0);
    window.setVisible (true);
    // Changing the text box style gives the slider a new label; the focus hand-over must follow
    // it.
    window.slider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 50, 20);   // a new label
    settle();

    openAndCloseTextBox (window.slider);
    EXPECT_TRUE (window.keyboard.hasKeyboardFocus (false));
}

TEST (FocusDelegatingSlider, OwnerNotShowingOrWithoutTargetMovesNoFocus)
{
    // The window is not on screen: nothing is showing, so nothing takes the focus.
    FocusOwnerWindow hidden;
    // Never added to the desktop, so neither the keyboard nor anything else is showing.
    openAndCloseTextBox (hidden.slider);
    EXPECT_FALSE (hidden.keyboard.hasKeyboardFocus (false));

    // An owner without a target is passed over; a plain parent is no owner at all.
    FocusOwnerWindow window;
    // Cleared before the window is shown, so there is no target anywhere in the chain.
    window.focusTarget = nullptr;
    window.addToDesktop (0);
    window.setVisible (true);
    settle();
    openAndCloseTextBox (window.slider);
    EXPECT_FALSE (window.keyboard.hasKeyboardFocus (false));
}

TEST (FocusDelegatingSlider, AnInnerOwnerWithoutAShowingTargetIsPassedOverForTheOuterOne)
{
    // The slider sits in an inner owner inside an outer one; the nearest owner whose
    // target shows takes the focus.
    struct InnerOwner : public juce::Component, public quor::FocusPriorityOwner
    {
        juce::Component target;
    };

    // The outer window gets the focus unless the inner owner has a target and that target is
    // visible.
    const struct { const char* what; bool innerHasTarget, innerTargetShows; bool outerGetsFocus; } cases[] {
        { "inner target hidden", true, false, true },
        { "inner without target", false, false, true },
        { "inner target showing", true, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FocusOwnerWindow window;
        InnerOwner inner;
        inner.target.setWantsKeyboardFocus (true);
        inner.addChildComponent (inner.target);
        inner.target.setVisible (c.innerTargetShows);
        inner.target.setBounds (0, 0, 40, 20);
        inner.focusTarget = c.innerHasTarget ? &inner.target : nullptr;
        // Moving the slider into inner makes inner its nearest owner, with the window as the outer
        // one.
        window.removeChildComponent (&window.slider);
        inner.addAndMakeVisible (window.slider);
        window.addAndMakeVisible (inner);
        inner.setBounds (100, 0, 200, 150);
        window.addToDesktop (0);
        window.setVisible (true);
        settle();

        openAndCloseTextBox (window.slider);
        EXPECT_EQ (window.keyboard.hasKeyboardFocus (false), c.outerGetsFocus) << c.what;
        EXPECT_EQ (inner.target.hasKeyboardFocus (false), ! c.outerGetsFocus) << c.what;

        // The nesting is undone so that, when the loop's locals are destroyed, neither still holds
        // the other's components as children.
        inner.removeChildComponent (&window.slider);
        window.removeChildComponent (&inner);
    }
}

TEST (TransparentLabel, EditorIsTransparentWithAccentSelection)
{
    TransparentLabel label;
    label.setColour (juce::Label::textColourId, juce::Colours::yellow);
    label.setEditable (true);
    label.setSize (80, 20);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Background and outline are fully transparent, text takes the label's yellow, the caret uses
    // an opaque accent, and the selection uses the same RGB at a lower alpha.
    const struct { int id; juce::uint32 argb; } table[] {
        { juce::TextEditor::backgroundColourId, 0 }, { juce::TextEditor::outlineColourId, 0 },
        { juce::TextEditor::focusedOutlineColourId, 0 }, { juce::TextEditor::highlightColourId, 0x66CF5C36 },
        { juce::CaretComponent::caretColourId, 0xFFCF5C36 }, { juce::TextEditor::textColourId, 0xFFFFFF00 },
        { juce::TextEditor::highlightedTextColourId, 0xFFFFFFFF },
    };
    for (const auto& entry : table)
        EXPECT_EQ (editor->findColour (entry.id).getARGB(), entry.argb) << std::hex << entry.id;
    label.hideEditor (true);
}
