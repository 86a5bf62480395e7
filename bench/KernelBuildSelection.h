#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

// The build of a kernel given by its width in a benchmark argument (16:
// AVX-512, 8: AVX2, 1: scalar) for one benchmark, then the processor's choice
// again; the benchmark is skipped with an error where the processor lacks it.
template <int (*width)() noexcept, bool (*select) (int) noexcept>
struct KernelBuildSelection
{
    KernelBuildSelection (benchmark::State& state, std::size_t argument) : selected (select (static_cast<int> (state.range (argument))))
    {
        if (! selected)
            state.SkipWithError ("this processor lacks this build");
    }

    ~KernelBuildSelection() { select (chosen); }

    KernelBuildSelection (const KernelBuildSelection&) = delete;
    KernelBuildSelection& operator= (const KernelBuildSelection&) = delete;

    const int chosen = width(); // before `selected`: members initialise in order
    const bool selected;
};
