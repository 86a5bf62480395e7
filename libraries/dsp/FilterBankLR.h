#pragma once

#include "libraries/dsp/Biquad.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace quor
{
// Linkwitz-Riley crossover tree (second order, 12 dB per octave). Per crossover
// frequency, firstSections holds the low-pass and secondSections the polarity-
// inverted high-pass, so that each pair sums to a first-order all-pass. The input
// is split at the lowest frequency first and the high side split again; every band
// below a crossover also passes that crossover's all-pass, so the bands sum to an
// all-pass: flat in magnitude. Frequencies are expected in ascending order. The
// sections pass their input unchanged until prepare designs them.
class FilterBankLR
{
public:
    FilterBankLR (std::initializer_list<float> frequencies);
    explicit FilterBankLR (const std::vector<float>& frequencies);

    // Designs every section for the rate (crossovers kept within 10 Hz..0.49 x rate) and clears them.
    void prepare (float sampleRate);

    size_t getNumBands() const noexcept { return crossoverFrequencies.size() + 1; }

    // Splits one sample into getNumBands() band samples, lowest band first.
    void processSample (float x, float* bands) noexcept;

    std::vector<float> crossoverFrequencies;
    std::vector<Biquad<3>> firstSections;
    std::vector<Biquad<3>> secondSections;

private:
    // For band b below crossover k (b < k), the all-pass of crossover k, at
    // index b x (n - 1) + (k - 1).
    std::vector<Biquad<3>> allPassSections;
};
} // namespace quor
