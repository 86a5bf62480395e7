/*
 * Keeps one file-wide chunk-loop width, read by chunkLoopWidth and changed by
 * selectChunkLoopWidth.
 */
#include "engine/voice/FmChunkLoops.h"

namespace quor::fm
{
namespace
{
BlockLoopChoice chunkLoops = simd::blockLoopChoice();
} // namespace

int chunkLoopWidth() noexcept { return chunkLoops.width(); }

bool selectChunkLoopWidth (int width) noexcept { return chunkLoops.select (width); }
} // namespace quor::fm
