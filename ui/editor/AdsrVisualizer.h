#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The envelope of one operator as a filled curve with four handles; dragging the
// handles writes the operator's attack, decay, sustain and release.
class AdsrVisualizer : public juce::Component,
                       public juce::AudioProcessorValueTreeState::Listener,
                       public juce::AsyncUpdater
{
public:
    explicit AdsrVisualizer (juce::AudioProcessorValueTreeState& state);
    ~AdsrVisualizer() override;

    // Shows operator n (1 to 6); 0 shows none.
    void setOperator (int n);
    int getOperator() const noexcept { return operatorNumber; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

private:
    juce::AudioProcessorValueTreeState& state;
    int operatorNumber = 0;
};
