#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{
// A slider that never takes the keyboard focus and, when its text box's editor
// closes, hands the focus to the nearest FocusPriorityOwner's target.
class FocusDelegatingSlider : public juce::Slider,
                              public juce::Label::Listener
{
public:
    FocusDelegatingSlider();
    ~FocusDelegatingSlider() override = default;

    void childrenChanged() override;
    void labelTextChanged (juce::Label*) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override;

private:
    void giveFocusToPriorityOwner();
};
} // namespace quor
