/*
 * Gives a label's inline editor no background or outline, and sets its selection, caret and text
 * colours, so the edited text sits in place of the label's own.
 */
#include "ui/controls/TransparentLabel.h"

#include "ui/Palette.h"

juce::TextEditor* TransparentLabel::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    textEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    textEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textEditor->setColour (juce::TextEditor::highlightColourId, Palette::selection);
    textEditor->setColour (juce::CaretComponent::caretColourId, Palette::accent);
    // Takes the label's own text colour without inheriting from parents, so the text keeps the
    // colour it had before editing.
    textEditor->setColour (juce::TextEditor::textColourId, findColour (juce::Label::textColourId, false));
    textEditor->setColour (juce::TextEditor::highlightedTextColourId, Palette::brightText);
    return textEditor;
}
