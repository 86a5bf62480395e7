/*
 * Builds tunings from lists of octave ratios and turns note numbers into frequencies around note
 * 69.
 */
#include "engine/synth/Tuning.h"

#include <cmath>

Tuning::Tuning (juce::String tuningName, std::vector<float> octaveRatios)
    : name (std::move (tuningName)), ratios (std::move (octaveRatios))
{
}

float Tuning::getFrequency (int note, float reference) const noexcept
{
    const int distance = note - 69;
    const int degrees = getNumDegrees();
    if (degrees <= 0)
        return reference;

    // Flooring, plus the degree fix below, keeps notes under 69 right: note 58 gives distance -11,
    // octave -1 and degree 1, so reference x 0.5 x ratio 1.
    const int octave = (int) std::floor ((double) distance / (double) degrees);
    int degree = distance % degrees;
    if (degree < 0)
        degree += degrees;

    return reference * std::ldexp (1.0f, octave) * getRatio (degree);
}

Tuning makeDefaultTuning()
{
    std::vector<float> ratios;
    for (int k = 0; k < 12; ++k)
        ratios.push_back (std::pow (2.0f, (float) k / 12.0f));
    return { "12-EDO", std::move (ratios) };
}
