/*
 * Keeps keyboard focus on one target component inside the editor. refuseFocusBelowEditor stops the
 * editor's other descendants from wanting focus or taking it on a click. A desktop focus listener
 * hands focus back to the target when it moves elsewhere in the editor's window, or when it is
 * lost while that window is still focused.
 */
#include "ui/editor/KeyboardFocusKeeper.h"

#include "ui/presets/CategoryBrowser.h"

namespace
{
void refuseFocusBelow (juce::Component& parent, const juce::Component& except)
{
    for (auto* child : parent.getChildren())
    {
        // Only the excepted component keeps its focus settings, but its own children are still
        // walked and refused.
        if (child != &except)
        {
            child->setWantsKeyboardFocus (false);
            child->setMouseClickGrabsKeyboardFocus (false);
        }
        refuseFocusBelow (*child, except);
    }
}
} // namespace

KeyboardFocusKeeper::KeyboardFocusKeeper (juce::Component& editorToWatch, juce::Component& focusTarget)
    : editor (editorToWatch), target (focusTarget)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyboardFocusKeeper::~KeyboardFocusKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void KeyboardFocusKeeper::refuseFocusBelowEditor()
{
    refuseFocusBelow (editor, target);
}

// Called on the message thread, after the focus has moved (or been lost).
void KeyboardFocusKeeper::globalFocusChanged (juce::Component* focusedNow)
{
    // With no component focused, the target takes the focus back only while the editor's window
    // still has system focus.
    if (focusedNow != nullptr ? mayKeepFocus (*focusedNow) : ! windowHasSystemFocus())
        return;

    if (target.isShowing() && ! target.isCurrentlyBlockedByAnotherModalComponent())
        target.grabKeyboardFocus();
}

bool KeyboardFocusKeeper::mayKeepFocus (const juce::Component& focused) const
{
    // Other windows (dialogs, alerts, other editors) keep their own focus.
    if (focused.getTopLevelComponent() != editor.getTopLevelComponent())
        return true;

    if (&focused == &target || dynamic_cast<const juce::TextEditor*> (&focused) != nullptr)
        return true;

    // Any component inside a category browser keeps focus.
    for (auto* c = &focused; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<const quor::CategoryBrowser*> (c) != nullptr)
            return true;

    return false;
}

bool KeyboardFocusKeeper::windowHasSystemFocus() const
{
    auto* peer = editor.getPeer();
    return peer != nullptr && peer->isFocused();
}
