#pragma once

#include <cstddef>

// The mean frequency of a steady tone: the time between its first and last
// upward zero crossings (each placed between its two samples by linear
// interpolation) over the number of periods between them. 0 with fewer than
// two crossings.
inline double toneFrequency (const float* samples, size_t numSamples, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int periods = -1;
    for (size_t i = 1; i < numSamples; ++i)
    {
        const double before = samples[i - 1], after = samples[i];
        if (before < 0.0 && after >= 0.0)
        {
            last = (double) (i - 1) + before / (before - after);
            if (first < 0.0)
                first = last;
            ++periods;
        }
    }
    return periods > 0 ? periods * sampleRate / (last - first) : 0.0;
}
