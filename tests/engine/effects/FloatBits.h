#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// The bit patterns of float samples, for comparisons that must be exact to the
// bit (signed zeros and NaNs included).
inline std::vector<std::uint32_t> bitPatterns (const std::vector<float>& samples)
{
    std::vector<std::uint32_t> bits (samples.size());
    std::memcpy (bits.data(), samples.data(), samples.size() * sizeof (float));
    return bits;
}
