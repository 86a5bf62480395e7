#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The text box of every slider: its inline editor has no background or outline,
// and selection and caret in the accent colour.
class TransparentLabel : public juce::Label
{
public:
    TransparentLabel() = default;

protected:
    juce::TextEditor* createEditorComponent() override;
};
