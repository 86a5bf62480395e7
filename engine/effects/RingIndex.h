#pragma once

// Index arithmetic of the effects' ring buffers (0 <= i < size).
namespace quor::ring
{
// The slot after i.
constexpr int next (int i, int size) noexcept { return i + 1 >= size ? 0 : i + 1; }

// The slot before i.
constexpr int previous (int i, int size) noexcept { return i == 0 ? size - 1 : i - 1; }

// The slot n after i, for 0 <= n <= size.
constexpr int ahead (int i, int n, int size) noexcept { return i + n < size ? i + n : i + n - size; }

// The slot n before i, for 0 <= n <= size.
constexpr int behind (int i, int n, int size) noexcept { return i - n < 0 ? i - n + size : i - n; }
} // namespace quor::ring
