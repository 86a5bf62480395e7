#pragma once

#include <cmath>

namespace quor
{
// Whether a sample rate is one to run at: a finite number above 0. Where a rate
// is set, any other (0, a negative rate, NaN, infinity) is ignored and the
// previous rate kept.
inline bool isUsableSampleRate (double rate) noexcept
{
    return rate > 0.0 && std::isfinite (rate);
}
} // namespace quor
