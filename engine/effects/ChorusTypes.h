#pragma once

#include <array>

namespace quor
{
// The chorus's settings and its three types.
struct ChorusSettings
{
    float rate;       // LFO rate, Hz
    float depth;      // sweep above the base delay, ms
    float baseDelay;  // delay at the LFO's minimum, ms
    float phase;      // right-side LFO inversion, degrees (0 = same as left)
};

// "I", "II" and "I+II", by the item index of "chorus_type".
inline constexpr std::array<ChorusSettings, 3> chorusTypes { {
    { 0.513f, 3.61f, 1.54f, 180.0f },
    { 0.863f, 3.61f, 1.54f, 180.0f },
    { 9.75f, 0.34f, 3.22f, 0.0f },
} };
} // namespace quor
