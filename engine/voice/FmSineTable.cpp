/*
 * Fills the shared sine table once, from whichever thread first calls build, by stepping a Q30
 * rotation through the first half cycle and mirroring it negated into the second, then storing
 * each entry's step to the next.
 */
#include "engine/voice/FmSineTable.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <mutex>

void FmSineTable::build()
{
    static std::once_flag once;
    std::call_once (once, fill);
}

void FmSineTable::fill() noexcept
{
    // A rotation by 2 pi / 1024 per step in Q30, rounded to Q24.
    const auto a = (int64_t) std::floor (std::cos (juce::MathConstants<double>::twoPi / size) * 1073741824.0 + 0.5);
    const auto b = (int64_t) std::floor (std::sin (juce::MathConstants<double>::twoPi / size) * 1073741824.0 + 0.5);
    int32_t s = 0;
    int32_t c = 1 << 30;

    for (int k = 0; k < size / 2; ++k)
    {
        table[(size_t) k].value = (s + 32) >> 6;
        table[(size_t) k + size / 2].value = -table[(size_t) k].value;
        const auto nextS = (b * c + a * s + (1 << 29)) >> 30;
        const auto nextC = (a * c - b * s + (1 << 29)) >> 30;
        s = (int32_t) nextS;
        c = (int32_t) nextC;
    }

    for (int k = 0; k < size - 1; ++k)
        table[(size_t) k].delta = table[(size_t) k + 1].value - table[(size_t) k].value;
    // The last entry steps to entry 0, whose value is 0, so interpolation wraps around the cycle.
    table[size - 1].delta = -table[size - 1].value;
}
