#pragma once

#include "engine/parameters/ParameterIds.h"
#include "processor/ParameterWriter.h"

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

    // Safe from any thread: only schedules a repaint on the message thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

private:
    // Sizes derived from the current bounds; the unit is the width / 222.
    struct Metrics
    {
        float unit, inset, innerWidth, innerHeight;
    };
    Metrics metrics() const;

    using Stage = ParameterIds::OperatorField;
    static constexpr Stage stages[] { ParameterIds::attack, ParameterIds::decay, ParameterIds::sustain, ParameterIds::release };

    // Attack, decay and release in seconds, sustain as its 0-to-1 level; 0 when missing.
    float read (Stage) const;
    void writeSeconds (Stage, float seconds);
    void writeLevel (Stage, float level);

    void addParameterListeners();
    void removeParameterListeners();

    // The accent of the look-and-feel in effect when that is a CustomLAF.

    juce::AudioProcessorValueTreeState& state;
    ParameterWriter parameters { state };
    int operatorNumber = 0;

    // Handle geometry of the latest paint, in inner coordinates.
    float attackX = 0.0f;
    float decayX = 0.0f;
    float sustainY = 0.0f;
    float releaseX = 0.0f;

    // -1 none, 0 start, 1 attack peak, 2 decay/sustain point, 3 release end.
    int draggedHandle = -1;
    bool dragging = false;

    // Seconds across the inner width; frozen from mouse-down to mouse-up.
    float timeSpan = 1.0f;
    float timeSpanAtDragStart = 1.0f;
};
