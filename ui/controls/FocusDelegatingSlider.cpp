#include "ui/controls/FocusDelegatingSlider.h"

#include "ui/controls/FocusPriorityOwner.h"

namespace quor
{
FocusDelegatingSlider::FocusDelegatingSlider()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void FocusDelegatingSlider::childrenChanged()
{
    // The slider makes a new text-box label whenever its style or look changes;
    // listening to every current label keeps the one in use covered. A listener
    // list ignores a second registration of the same listener.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->addListener (this);
}

void FocusDelegatingSlider::editorHidden (juce::Label*, juce::TextEditor&)
{
    giveFocusToPriorityOwner();
}

void FocusDelegatingSlider::giveFocusToPriorityOwner()
{
    for (auto* component = getParentComponent(); component != nullptr; component = component->getParentComponent())
    {
        auto* owner = dynamic_cast<FocusPriorityOwner*> (component);
        if (owner != nullptr && owner->focusTarget != nullptr && owner->focusTarget->isShowing())
        {
            owner->focusTarget->grabKeyboardFocus();
            return;
        }
    }
}
} // namespace quor
