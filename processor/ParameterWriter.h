#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Reads and writes parameters of the processor's state through the parameter
// objects: every write calls setValueNotifyingHost at once (no change gesture), so
// the host, the attachments and the preset's dirty flag all follow it. An ID the
// state does not know, or a parameter of another kind, is skipped (reads give 0).
class ParameterWriter
{
public:
    explicit ParameterWriter (juce::AudioProcessorValueTreeState& state);

    // Plain values: converted through the parameter's range (snapped and clamped).
    void setChoice (const juce::String& id, int index) const;
    void setFloat (const juce::String& id, float value) const;
    // Any parameter: the value is already normalised.
    void setNormalised (const juce::String& id, float value) const;

    int getChoice (const juce::String& id) const;
    float getFloat (const juce::String& id) const;
    float getNormalised (const juce::String& id) const;

private:
    juce::AudioProcessorValueTreeState& state;
};
