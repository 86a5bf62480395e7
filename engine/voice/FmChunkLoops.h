#pragma once

#include "engine/simd/InstructionSets.h"
#include "engine/voice/FmChunk.h"

#include <cstdint>

// The voice's chunk loops in the build for one instruction set: an xsimd
// architecture, or quor::simd::Scalar for the build for every processor
// (see FmKernels.h for what each does).
namespace quor::fm
{
template <typename Arch>
struct FmChunkLoops
{
    static uint32_t runPhases (uint32_t phase, uint32_t step, uint32_t* out, int numSamples) noexcept;
    static void renderOperator (const OperatorChunk& op, float* sum, int numSamples) noexcept;
    static void addLevels (const float* out, float level, float* sum, int numSamples) noexcept;
    static bool scaleEnvelopeExactly (float* envelope, int numSamples) noexcept;
    static void renderSineFeedback (FeedbackLane* lanes, int numLanes, int numSamples) noexcept;
    static void addToChannels (const float* sum, float gain, float* const* channels, int numChannels, int offset, int numSamples) noexcept;
};

// function (FmChunkLoops<Arch> {}) with the architecture of the running build.
template <typename Function>
void withChunkLoops (Function&& function)
{
    simd::withBuild (simd::runningWidth(), [&] (auto arch) { function (FmChunkLoops<decltype (arch)> {}); });
}
} // namespace quor::fm
