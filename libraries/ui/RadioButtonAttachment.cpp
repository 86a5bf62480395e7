/*
 * Keeps a group of buttons and one parameter in step both ways. A click that turns a button on
 * writes that button's index as one gesture. A parameter change only posts an async update.
 * updateButtons later turns on the button at the rounded current value on the message thread.
 */
#include "libraries/ui/RadioButtonAttachment.h"

#include <cmath>

namespace quor
{
RadioButtonAttachment::RadioButtonAttachment (juce::AudioProcessorValueTreeState& parameterState,
                                              const juce::String& id, juce::Array<juce::Button*> toggles)
    : state (parameterState), parameterID (id), buttons (std::move (toggles))
{
    for (auto* button : buttons)
        if (button != nullptr)
            button->addListener (this);
    // Listening starts before the first update, so a change that arrives in between still posts an
    // update.
    state.addParameterListener (parameterID, this);
    updateButtons();
}

RadioButtonAttachment::~RadioButtonAttachment()
{
    // New posts stop before the pending one is cancelled, so handleAsyncUpdate cannot run once the
    // object is gone.
    state.removeParameterListener (parameterID, this);
    cancelPendingUpdate();
    for (auto* button : buttons)
        if (button != nullptr)
            button->removeListener (this);
    buttons.clear();
}

void RadioButtonAttachment::buttonClicked (juce::Button* button)
{
    const int index = buttons.indexOf (button);
    auto* parameter = state.getParameter (parameterID);
    // A click that leaves its button off writes nothing, and neither does a click from a button
    // outside the group.
    if (index < 0 || ! button->getToggleState() || parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    // For example, index 2 of a four-choice parameter maps to about 0.667.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (index)));
    parameter->endChangeGesture();
}

// May come on any thread, the audio thread too: only posts the update, which
// neither allocates nor waits.
void RadioButtonAttachment::parameterChanged (const juce::String&, float)
{
    triggerAsyncUpdate();
}

void RadioButtonAttachment::updateButtons()
{
    const auto* raw = state.getRawParameterValue (parameterID);
    if (raw == nullptr)
        return;

    const float value = raw->load();
    if (! (std::abs (value) < 1.0e9f))
        return; // not finite, or no index of any button

    // The raw value is the user value, so 1.6 rounds to index 2. An index outside the group turns
    // nothing on.
    const int index = juce::roundToInt (value);
    if (auto* button = juce::isPositiveAndBelow (index, buttons.size()) ? buttons[index] : nullptr)
        button->setToggleState (true, juce::dontSendNotification);
}
} // namespace quor
