#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Turns note numbers into frequencies: one octave of frequency ratios that
// starts at note 69 (the reference note) and repeats every octave.
class Tuning
{
public:
    Tuning (juce::String name, std::vector<float> ratios);

    const juce::String& getName() const noexcept { return name; }
    float getRatio (int degree) const noexcept { return ratios[(size_t) degree]; }
    int getNumDegrees() const noexcept { return (int) ratios.size(); }

    // reference x 2^octave x ratio of the degree, for the note's distance from note 69.
    float getFrequency (int note, float reference) const noexcept;

private:
    juce::String name;
    std::vector<float> ratios;
};

// "12-EDO": twelve equal steps of 2^(k/12).
Tuning makeDefaultTuning();
