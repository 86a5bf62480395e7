/*
 * Seeded Mersenne Twister noise: the same seed and amplitude always give the same samples.
 */
#pragma once

#include <random>
#include <vector>

// Reproducible white noise, uniform in [-amplitude, amplitude].
inline std::vector<float> noise (size_t count, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> v (count);
    for (auto& x : v)
        x = dist (rng);
    return v;
}
