#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{
// Binds a group of toggle buttons to a choice parameter: button i stands for choice
// index i. The buttons are expected to share a radio group and toggle on click.
// A click that turns a button on writes its index as a gesture; a parameter change,
// from any thread, turns the matching button on later on the message thread.
class RadioButtonAttachment : public juce::Button::Listener,
                              public juce::AudioProcessorValueTreeState::Listener,
                              private juce::AsyncUpdater
{
public:
    RadioButtonAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                           juce::Array<juce::Button*> buttons);
    ~RadioButtonAttachment() override;

    void buttonClicked (juce::Button*) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Turns on the button of the parameter's current index, telling no one.
    void updateButtons();

private:
    void handleAsyncUpdate() override { updateButtons(); }

    juce::AudioProcessorValueTreeState& state;
    juce::String parameterID;
    juce::Array<juce::Button*> buttons;

    JUCE_DECLARE_NON_COPYABLE (RadioButtonAttachment)
};
} // namespace quor
