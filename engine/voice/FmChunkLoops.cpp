// The voice's chunk loops, built once per instruction set (see
// engine/simd/CMakeLists.txt): this file is compiled with the flags of the
// build it is included in, which names its xsimd architecture KELVRA_BUILD_ARCH,
// and on its own as the build for every processor.
#include "engine/voice/FmChunkLoops.h"

#include "engine/voice/FmFeedbackChains.h"
#include "engine/voice/FmKernels.h"

#ifndef KELVRA_BUILD_ARCH
 #define KELVRA_BUILD_ARCH quor::simd::Scalar
#endif

namespace quor::fm
{
template <typename Arch>
KELVRA_BUILD_ENTRY uint32_t FmChunkLoops<Arch>::runPhases (uint32_t phase, uint32_t step, uint32_t* out, int numSamples) noexcept
{
    return fm::runPhases<Arch> (phase, step, out, numSamples);
}

template <typename Arch>
KELVRA_BUILD_ENTRY void FmChunkLoops<Arch>::renderOperator (const OperatorChunk& op, float* sum, int numSamples) noexcept
{
    fm::renderOperator<Arch> (op, sum, numSamples);
}

template <typename Arch>
KELVRA_BUILD_ENTRY void FmChunkLoops<Arch>::addLevels (const float* out, float level, float* sum, int numSamples) noexcept
{
    fm::addLevels<Arch> (out, level, sum, numSamples);
}

template <typename Arch>
KELVRA_BUILD_ENTRY bool FmChunkLoops<Arch>::scaleEnvelopeExactly (float* envelope, int numSamples) noexcept
{
    return fm::scaleEnvelopeExactly<Arch> (envelope, numSamples);
}

template <typename Arch>
KELVRA_BUILD_ENTRY void FmChunkLoops<Arch>::renderSineFeedback (FeedbackLane* lanes, int numLanes, int numSamples) noexcept
{
    fm::renderSineFeedback<Arch> (lanes, numLanes, numSamples);
}

template <typename Arch>
KELVRA_BUILD_ENTRY void FmChunkLoops<Arch>::addToChannels (const float* sum, float gain, float* const* channels, int numChannels,
                                                           int offset, int numSamples) noexcept
{
    fm::addToChannels<Arch> (sum, gain, channels, numChannels, offset, numSamples);
}

template struct FmChunkLoops<KELVRA_BUILD_ARCH>;
} // namespace quor::fm
