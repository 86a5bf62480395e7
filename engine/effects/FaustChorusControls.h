#pragma once

class faustChorusImpl;

// The chorus's controls in the build for one instruction set (an xsimd
// architecture, or quor::simd::Scalar): per sample of a chunk the two lines'
// clock ratios and the wet share, advancing the chorus's recursive state.
template <typename Arch>
struct FaustChorusControls
{
    template <typename Targets>
    static void run (faustChorusImpl& chorus, const Targets& targets, int count, float* leftRatios, float* rightRatios,
                     float* fades) noexcept;
};
