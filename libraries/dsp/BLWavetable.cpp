/*
 * Builds one period of a band-limited waveform by summing complex harmonics directly in double
 * precision, then scales the result to a peak level and reads it back with linear interpolation.
 * The constructor first bounds the harmonic count. It then queries the spectrum function once per
 * kept harmonic, stores the results in spectrum, accumulates each harmonic into every sample, and
 * copies the scaled sums into table. lookup uses only tableSize and table.
 */
#include "libraries/dsp/BLWavetable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quor
{
namespace
{
// Takes the smallest of three bounds: (tableSize - 1)/2, maxHarmonics, and the largest k with k x
// highestFrequency strictly below Nyquist. For example, 48000 Hz at 1000 Hz gives ceil(24) - 1 =
// 23, so harmonic 24, which lies exactly at Nyquist, is dropped.
size_t harmonicLimit (size_t tableSize, size_t maxHarmonics, float highestFrequency, float sampleRate)
{
    // Harmonics must stay strictly below the table's own Nyquist bin.
    size_t limit = tableSize > 1 ? (tableSize - 1) / 2 : 0;
    limit = std::min (limit, maxHarmonics);
    if (highestFrequency > 0.0f && sampleRate > 0.0f && std::isfinite (highestFrequency / sampleRate))
    {
        const double nyquist = 0.5 * static_cast<double> (sampleRate);
        const double below = std::ceil (nyquist / static_cast<double> (highestFrequency)) - 1.0;
        limit = std::min (limit, static_cast<size_t> (std::max (below, 0.0)));
    }
    return limit;
}
} // namespace

BLWavetable::BLWavetable (const std::function<Complex<float> (int, int)>& spectrumFunction, size_t size, size_t maxHarmonics,
                          float highestFrequency, float sampleRate, float peakLevel)
    : tableSize (size), table (size, 0.0f)
{
    if (size == 0 || ! spectrumFunction)
        return;

    const size_t harmonics = harmonicLimit (size, maxHarmonics, highestFrequency, sampleRate);
    const auto bound = static_cast<int> (harmonics);
    // The spectrum function receives the final harmonic bound, so its coefficients can depend on
    // how many harmonics survive.
    const auto harmonic = [&spectrumFunction, bound] (int k) { return spectrumFunction (bound, k); };

    spectrum.reserve (harmonics + 1);
    // spectrum is indexed by harmonic number, with harmonics + 1 entries.
    for (size_t k = 0; k <= harmonics; ++k)
        spectrum.push_back (harmonic (static_cast<int> (k)));

    std::vector<double> sum (size, 0.0);
    for (size_t k = 0; k <= harmonics; ++k)
    {
        const double re = spectrum[k].re, im = spectrum[k].im;
        if (re == 0.0 && im == 0.0)
            continue;
        for (size_t n = 0; n < size; ++n)
        {
            // The angle is reduced to whole turns first, so large k x n stays exact.
            const double turns = static_cast<double> ((k * n) % size) / static_cast<double> (size);
            const double angle = 2.0 * std::numbers::pi * turns;
            // Re(c e^(j theta)) expands to re cos theta - im sin theta.
            sum[n] += re * std::cos (angle) - im * std::sin (angle);
        }
    }

    double peak = 0.0;
    for (const double v : sum)
        peak = std::max (peak, std::abs (v));
    // When peakLevel is 0 or less, or every sum is zero, the sums are kept unscaled.
    const double scale = peakLevel > 0.0f && peak > 0.0 ? static_cast<double> (peakLevel) / peak : 1.0;

    for (size_t n = 0; n < size; ++n)
        table[n] = static_cast<float> (sum[n] * scale);
}

float BLWavetable::lookup (float phase) const noexcept
{
    // tableSize and table are public, so they are checked against each other before indexing.
    if (tableSize == 0 || table.size() < tableSize)
        return 0.0f;

    // A phase outside [0, 1) (or NaN) is folded back into the period.
    if (! (phase >= 0.0f && phase < 1.0f))
    {
        // For example, 1.25 becomes 0.25 and -0.25 becomes 0.75. NaN stays NaN, and a tiny
        // negative value can round up to 1; both fall to 0.
        phase -= std::floor (phase);
        if (! (phase >= 0.0f && phase < 1.0f))
            phase = 0.0f;
    }

    const float x = static_cast<float> (tableSize) * phase;
    auto i = static_cast<size_t> (x);
    // Float rounding of x can reach tableSize itself.
    if (i >= tableSize)
        i = tableSize - 1;
    const float y0 = table[i];
    const float y1 = i + 1 == tableSize ? table[0] : table[i + 1];
    // y0 + frac x (y1 - y0).
    return std::fma (x - static_cast<float> (i), y1 - y0, y0);
}
} // namespace quor
