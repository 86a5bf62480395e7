#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The process default look-and-feel, shared by the editors that are open: the
// newest editor's look is the default, and when an editor closes the default goes
// back to the newest look still open, or to JUCE's own when none is.
// Message thread only.
namespace DefaultLooks
{
void add (juce::LookAndFeel& look);
void remove (juce::LookAndFeel& look);
} // namespace DefaultLooks
