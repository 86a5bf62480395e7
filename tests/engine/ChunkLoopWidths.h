#pragma once

#include "engine/SynthVoice.h"
#include "tests/effects/BlockLoopWidths.h"

// The voice's chunk loops by their width (16: AVX-512, 8: AVX2, 1: scalar
// lanes), as the effects' block loops: runnableBlockLoopWidths<MSynthVoice>()
// and ScopedBlockLoopWidth<MSynthVoice>.
template <>
struct BlockLoops<MSynthVoice>
{
    static constexpr const char* name = "voice";
    static int chosen() { return MSynthVoice::chunkLoopWidth(); }
    static bool select (int width) { return MSynthVoice::selectChunkLoopWidth (width); }
};
