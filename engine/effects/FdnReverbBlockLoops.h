#pragma once

namespace quor
{
class FdnReverb;

// The reverb's kernel in the build for one instruction set (an xsimd
// architecture, or quor::simd::Scalar): `count` samples in chunks of at most
// `chunk`, as FdnReverb::process gives them sample by sample.
template <typename Arch>
struct FdnReverbBlockLoops
{
    static void run (FdnReverb& reverb, const float* input, float* wet, int count, int chunk) noexcept;
};
} // namespace quor
