#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the keyboard focus of the editor's window on one target (the on-screen
// keyboard), so that the computer keyboard plays notes whatever was clicked:
// - the controls below the editor are made to refuse the focus, from a click too;
// - whenever the focus lands elsewhere in the editor's window (the window itself, a
//   control made later, the standalone window's Options button), or on nothing while
//   that window has the system's focus, it goes back to the target.
// A text editor (a value being typed) and the category browser keep it while open.
class KeyboardFocusKeeper : private juce::FocusChangeListener
{
public:
    KeyboardFocusKeeper (juce::Component& editor, juce::Component& target);
    ~KeyboardFocusKeeper() override;

    // Every component below the editor except the target no longer takes the focus.
    void refuseFocusBelowEditor();

private:
    void globalFocusChanged (juce::Component* focusedNow) override;
    bool mayKeepFocus (const juce::Component& focused) const;
    bool windowHasSystemFocus() const;

    juce::Component& editor;
    juce::Component& target;

    JUCE_DECLARE_NON_COPYABLE (KeyboardFocusKeeper)
};
