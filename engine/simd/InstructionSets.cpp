#include "engine/simd/InstructionSets.h"

#include <xsimd/config/xsimd_cpuid.hpp>

namespace quor::simd
{
namespace
{
struct Detected
{
    bool avx2, avx512;
};

const Detected& detected() noexcept
{
    static const Detected sets = [] {
        const auto available = xsimd::available_architectures();
        return Detected { available.avx2 != 0, available.avx512f != 0 && available.avx512cd != 0 && available.avx512dq != 0 && available.avx512bw != 0 };
    }();
    return sets;
}
} // namespace

template <>
bool runs<Avx2>() noexcept { return detected().avx2; }

template <>
bool runs<Avx512>() noexcept { return detected().avx512; }

bool runsBlockWidth (int width) noexcept
{
#if KELVRA_INSTRUCTION_SET_BUILDS
    return width == blockWidth<Scalar> || (width == blockWidth<Avx512> && runs<Avx512>()) || (width == blockWidth<Avx2> && runs<Avx2>());
#else
    return width == blockWidth<Scalar>;
#endif
}

BlockLoopChoice detail::runningBuild { runsBlockWidth, { blockWidth<Avx512>, blockWidth<Avx2>, blockWidth<Scalar> } };

bool selectRunningWidth (int width) noexcept { return detail::runningBuild.select (width); }
} // namespace quor::simd
