#pragma once

#include "libraries/dsp/Complex.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace quor
{
// One period of a band-limited waveform, built from a complex spectrum.
class BLWavetable
{
public:
    // spectrum (numHarmonics, k) gives harmonic k (k = 0 is the DC term) of a
    // waveform limited to numHarmonics harmonics; sample n of the period is
    // sum over k of Re (c_k e^(j 2 pi k n / tableSize)). The table keeps the
    // harmonics k <= maxHarmonics that lie below tableSize / 2 and, when
    // highestFrequency > 0, below Nyquist when played at highestFrequency Hz at
    // sampleRate. When peakLevel > 0 the table is scaled to that peak magnitude.
    BLWavetable (const std::function<Complex<float> (int, int)>& spectrumFunction, size_t tableSize, size_t maxHarmonics,
                 float highestFrequency, float sampleRate, float peakLevel);

    BLWavetable (const BLWavetable&) = default;
    BLWavetable& operator= (const BLWavetable&) = default;

    // Linear interpolation within the period at phase in cycles, wrapping at the end.
    float lookup (float phase) const noexcept;

    size_t tableSize;
    std::vector<float> table;
    std::vector<Complex<float>> spectrum;
};
} // namespace quor
