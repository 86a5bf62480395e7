#pragma once

#include <cmath>

namespace quor
{
// Guards for settings: a rejected value leaves the state as it was.
inline bool isPositiveFinite (float x) noexcept { return x > 0.0f && std::isfinite (x); }
inline bool isNonNegativeFinite (float x) noexcept { return x >= 0.0f && std::isfinite (x); }
} // namespace quor
