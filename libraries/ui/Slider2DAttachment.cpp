#include "libraries/ui/Slider2DAttachment.h"

namespace quor
{
Slider2DAttachment::Slider2DAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& id,
                                        Slider2D& pad, bool bindsX)
    : parameterID (id), slider (pad), controlsX (bindsX), parameter (state.getParameter (id))
{
    slider.addListener (this);
    if (parameter == nullptr)
        return;

    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [this] (float userValue) { showParameterValue (userValue); }, state.undoManager);
    attachment->sendInitialUpdate();
}

Slider2DAttachment::~Slider2DAttachment()
{
    slider.removeListener (this);
    attachment.reset();
}

juce::NormalisableRange<float>& Slider2DAttachment::ownRange() const noexcept
{
    return controlsX ? slider.rangeX : slider.rangeY;
}

void Slider2DAttachment::writeOwnAxis()
{
    if (attachment == nullptr)
        return;
    const auto normalised = slider.getValueNormalised();
    attachment->setValueAsCompleteGesture (ownRange().convertFrom0to1 (controlsX ? normalised.first : normalised.second));
}

void Slider2DAttachment::xValueChanged (Slider2D& changed)
{
    if (&changed == &slider && controlsX)
        writeOwnAxis();
}

void Slider2DAttachment::yValueChanged (Slider2D& changed)
{
    if (&changed == &slider && ! controlsX)
        writeOwnAxis();
}

void Slider2DAttachment::valueChanged (Slider2D& changed)
{
    if (&changed == &slider)
        writeOwnAxis();
}

// Puts the own axis at the parameter's default, in the pad's own range, and
// announces it, which writes the default to the parameter.
void Slider2DAttachment::doubleClicked (Slider2D& changed)
{
    if (&changed != &slider || parameter == nullptr)
        return;

    const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
    const float normalised = ownRange().convertTo0to1 (defaultValue);
    auto value = slider.getValueNormalised();
    (controlsX ? value.first : value.second) = normalised;
    slider.setValueNormalised (value, juce::sendNotificationSync);
}

// The parameter's new user value; a held mouse button means a drag may be running,
// which this must not disturb.
void Slider2DAttachment::showParameterValue (float userValue)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;

    auto value = slider.getValue();
    (controlsX ? value.first : value.second) = userValue;
    slider.setValue (value);
}
} // namespace quor
