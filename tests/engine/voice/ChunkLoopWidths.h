#pragma once

#include "engine/voice/SynthVoice.h"
#include "tests/engine/effects/BlockLoopWidths.h"

// The voice's chunk loops by their width (16: AVX-512, 8: AVX2, 1: scalar
// lanes), as the effects' block loops: runnableBlockLoopWidths<MSynthVoice>()
// and ScopedBlockLoopWidth<MSynthVoice>.
template <>
struct BlockLoops<MSynthVoice> : RunningBuild
{
    static constexpr const char* name = "voice";
};
