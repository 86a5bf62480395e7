/*
 * Builds and runs a tree of second-order Linkwitz-Riley crossovers. prepare designs one low-pass,
 * one high-pass and one first-order all-pass per crossover frequency. processSample splits off the
 * lowest band first and keeps splitting the remainder. It then runs each lower band through the
 * all-passes of the crossovers above it, so the phase of every band matches.
 */
#include "libraries/dsp/FilterBankLR.h"
#include "libraries/dsp/ValueChecks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quor
{
FilterBankLR::FilterBankLR (std::initializer_list<float> frequencies) : FilterBankLR (std::vector<float> (frequencies)) {}

FilterBankLR::FilterBankLR (const std::vector<float>& frequencies) : crossoverFrequencies (frequencies)
{
    const size_t n = crossoverFrequencies.size();
    for (size_t k = 0; k < n; ++k)
    {
        firstSections.emplace_back();
        secondSections.emplace_back();
    }
    // n crossovers get n x (n - 1) slots; only those with band below crossover are filled and
    // used.
    allPassSections.resize (n > 1 ? n * (n - 1) : 0);
}

void FilterBankLR::prepare (float sampleRate)
{
    if (! isPositiveFinite (sampleRate))
        return;

    const size_t n = crossoverFrequencies.size();
    for (size_t k = 0; k < n; ++k)
    {
        // A non-finite frequency falls back to 1000 Hz; others are kept within 10 Hz and 0.49 x
        // rate, below Nyquist.
        const float f = std::isfinite (crossoverFrequencies[k]) ? std::clamp (crossoverFrequencies[k], 10.0f, 0.49f * sampleRate) : 1000.0f;
        // Bilinear transform of 1 / (1 + s/wc)^2 and (s/wc)^2 / (1 + s/wc)^2 with pre-warping.
        const double K = std::tan (std::numbers::pi * static_cast<double> (f) / static_cast<double> (sampleRate));
        const double a0 = (K + 1.0) * (K + 1.0);
        const auto a1 = static_cast<float> (2.0 * (K * K - 1.0) / a0);
        const auto a2 = static_cast<float> ((K - 1.0) * (K - 1.0) / a0);

        auto& low = firstSections[k];
        low = {};
        low.b0 = low.b2 = static_cast<float> (K * K / a0);
        low.b1 = static_cast<float> (2.0 * K * K / a0);
        low.a1 = a1;
        low.a2 = a2;

        auto& high = secondSections[k];
        high = {};
        high.b0 = high.b2 = static_cast<float> (1.0 / a0);
        high.b1 = static_cast<float> (-2.0 / a0);
        high.a1 = a1;
        high.a2 = a2;
        // Inverts the high-pass, so that low plus high gives the first-order all-pass below rather
        // than a notch.
        high.filteredGain = -1.0f;

        // low + high of this crossover: ((K - 1) + (K + 1) z^-1) / ((K + 1) + (K - 1) z^-1)
        Biquad<3> allPass;
        allPass.b0 = allPass.a1 = static_cast<float> ((K - 1.0) / (K + 1.0));
        allPass.b1 = 1.0f;
        // For n = 3, crossover 1 fills slot 0 for band 0, and crossover 2 fills slots 1 and 3 for
        // bands 0 and 1.
        for (size_t band = 0; band < k; ++band)
            allPassSections[band * (n - 1) + (k - 1)] = allPass;
    }
}

void FilterBankLR::processSample (float x, float* bands) noexcept
{
    const size_t n = crossoverFrequencies.size();
    float rest = x;
    for (size_t k = 0; k < n; ++k)
    {
        bands[k] = firstSections[k].processSample (rest);
        rest = secondSections[k].processSample (rest);
    }
    bands[n] = rest;

    // With two crossovers, band 0 (LP1) passes AP2, so the bands sum to AP2 (LP1 + HP1) = AP1 x
    // AP2, an all-pass.
    for (size_t band = 0; band + 1 < n; ++band)
        for (size_t k = band + 1; k < n; ++k)
            bands[band] = allPassSections[band * (n - 1) + (k - 1)].processSample (bands[band]);
}
} // namespace quor
