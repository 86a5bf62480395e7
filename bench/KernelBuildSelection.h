#pragma once

#include "engine/simd/RunningWidth.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

// The build of the kernels given by its width in a benchmark argument (16:
// AVX-512, 8: AVX2, 1: scalar; 0: the build the product chose when it loaded)
// for one benchmark, then the product's choice again; the benchmark is skipped
// with an error where the processor lacks the build. The label names the width
// that ran.
struct KernelBuildSelection
{
    static constexpr int productsChoice = 0;

    KernelBuildSelection (benchmark::State& state, std::size_t argument)
        : selected (quor::simd::selectRunningWidth (state.range (argument) == productsChoice
                                                        ? chosen
                                                        : static_cast<int> (state.range (argument))))
    {
        if (selected)
            state.SetLabel ("width " + std::to_string (quor::simd::runningWidth()));
        else
            state.SkipWithError ("this processor lacks this build");
    }

    ~KernelBuildSelection() { quor::simd::selectRunningWidth (chosen); }

    KernelBuildSelection (const KernelBuildSelection&) = delete;
    KernelBuildSelection& operator= (const KernelBuildSelection&) = delete;

    // Every selection ends with this again, so it is the choice made at load.
    const int chosen = quor::simd::runningWidth(); // before `selected`: members initialise in order
    const bool selected;
};
