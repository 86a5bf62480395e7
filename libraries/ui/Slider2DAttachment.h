#pragma once

#include "libraries/ui/Slider2D.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quor
{
// Binds one axis of a pad to a parameter of the state: pad changes are written as
// complete gestures, and the parameter's changes move the pad unless a mouse
// button is held. A missing parameter leaves the pad unbound.
class Slider2DAttachment : public Slider2DListener
{
public:
    Slider2DAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                        Slider2D& slider, bool controlsX);
    ~Slider2DAttachment() override;

private:
    void xValueChanged (Slider2D&) override;
    void yValueChanged (Slider2D&) override;
    void valueChanged (Slider2D&) override;
    void doubleClicked (Slider2D&) override;

    void writeOwnAxis();
    void showParameterValue (float userValue);
    juce::NormalisableRange<float>& ownRange() const noexcept;

    juce::String parameterID;
    Slider2D& slider;
    bool controlsX;
    juce::RangedAudioParameter* parameter;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (Slider2DAttachment)
};
} // namespace quor
