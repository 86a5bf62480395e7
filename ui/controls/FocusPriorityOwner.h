#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{
// Mix-in for a component that names which of its descendants should hold the
// keyboard focus; controls that must not keep the focus hand it back there.
class FocusPriorityOwner
{
public:
    virtual ~FocusPriorityOwner() = default;

    // Not owned; the deriving class keeps it alive as long as its children.
    juce::Component* focusTarget = nullptr;
};
} // namespace quor
