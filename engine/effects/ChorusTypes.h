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

inline constexpr int numChorusTypes = 3;

// The three types by the item index of "chorus_type": their names, as hosts and
// the interface show them, and their settings.
inline constexpr std::array<const char*, numChorusTypes> chorusTypeNames { "I", "II", "I+II" };
inline constexpr std::array<ChorusSettings, numChorusTypes> chorusTypes { {
    { 0.513f, 3.61f, 1.54f, 180.0f },
    { 0.863f, 3.61f, 1.54f, 180.0f },
    { 9.75f, 0.34f, 3.22f, 0.0f },
} };
} // namespace quor
