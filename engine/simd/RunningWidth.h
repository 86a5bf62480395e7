#pragma once

#include "engine/simd/BlockLoopChoice.h"

// The width of the instruction-set build that every kernel runs, in floats to
// a register (quor::simd::blockWidth: 16 AVX-512, 8 AVX2, 1 the scalar build):
// the widest this processor runs (and this program has), chosen when the
// program loads, so that no audio thread meets a guarded initialisation.
// selectRunningWidth picks another among those the processor runs, for tests
// and benchmarks; false, and nothing changed, for any other.
namespace quor::simd
{
namespace detail
{
extern BlockLoopChoice runningBuild;
} // namespace detail

inline int runningWidth() noexcept { return detail::runningBuild.width(); }
bool selectRunningWidth (int width) noexcept;
} // namespace quor::simd
