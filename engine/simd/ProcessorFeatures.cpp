/*
 * Reads the CPUID bits and XCR0 and turns them into the wide builds this processor may run.
 * readProcessorFeatures gathers the raw bits, and wideBuildsFor judges them. A set counts only
 * when the processor reports it and XCR0 shows the system saves its registers. Where the program
 * has no wide builds, the reading is skipped, the fields stay zero, and neither build runs.
 */
#include "engine/simd/ProcessorFeatures.h"

#if KELVRA_INSTRUCTION_SET_BUILDS
    #if defined(_MSC_VER)
        #include <immintrin.h>
        #include <intrin.h>
    #else
        #include <cpuid.h>
    #endif
#endif

namespace quor::simd
{
namespace
{
// CPUID leaf 1, ECX.
constexpr std::uint32_t osxsave = 1u << 27, avx = 1u << 28;
// CPUID leaf 7, EBX: the sets the builds are compiled for.
constexpr std::uint32_t avx2 = 1u << 5;
// These five bits are the AVX-512 subsets that Avx512 (xsimd::avx512bw) needs.
constexpr std::uint32_t avx512f = 1u << 16, avx512dq = 1u << 17, avx512cd = 1u << 28, avx512bw = 1u << 30, avx512vl = 1u << 31;
// XCR0: the register state that the system saves and restores.
constexpr std::uint64_t sseState = 1u << 1, ymmState = 1u << 2;
// Opmask, upper halves of ZMM0 to ZMM15, and ZMM16 to ZMM31: all three must be saved for AVX-512
// code.
constexpr std::uint64_t opmaskState = 1u << 5, zmmUpperHalvesState = 1u << 6, zmm16To31State = 1u << 7;

// Every wanted bit must be set: hasAll (0b0110, 0b0100) is true, and hasAll (0b0100, 0b0110) is
// false.
constexpr bool hasAll (std::uint64_t bits, std::uint64_t wanted) noexcept { return (bits & wanted) == wanted; }

#if KELVRA_INSTRUCTION_SET_BUILDS
std::uint64_t readXcr0() noexcept
{
    #if defined(_MSC_VER)
    return _xgetbv (0);
    #else
    std::uint32_t low = 0, high = 0;
    // XGETBV with ECX 0 returns XCR0 split across EDX (high) and EAX (low).
    __asm__ ("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t { high } << 32) | low;
    #endif
}

void readCpuid (ProcessorFeatures& features) noexcept
{
    #if defined(_MSC_VER)
    int registers[4] {};
    __cpuid (registers, 0);
    const int highestLeaf = registers[0];
    __cpuid (registers, 1);
    features.leaf1Ecx = static_cast<std::uint32_t> (registers[2]);
    // Leaf 7 is read only when leaf 0 reports it; otherwise leaf7Ebx stays 0.
    if (highestLeaf >= 7)
    {
        __cpuidex (registers, 7, 0);
        features.leaf7Ebx = static_cast<std::uint32_t> (registers[1]);
    }
    #else
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Both helpers return 0 when the leaf is beyond the highest one supported, and the field then
    // keeps its 0.
    if (__get_cpuid (1, &eax, &ebx, &ecx, &edx) != 0)
        features.leaf1Ecx = ecx;
    if (__get_cpuid_count (7, 0, &eax, &ebx, &ecx, &edx) != 0)
        features.leaf7Ebx = ebx;
    #endif
}
#endif
} // namespace

WideBuilds wideBuildsFor (const ProcessorFeatures& features) noexcept
{
    // Without OSXSAVE and AVX there is no usable XCR0 and no AVX state, so neither build runs.
    if (! hasAll (features.leaf1Ecx, osxsave | avx))
        return {};

    const bool avx2Runs = hasAll (features.leaf7Ebx, avx2) && hasAll (features.xcr0, sseState | ymmState);
    // AVX-512 also requires avx2Runs, so a processor never gets the 16-wide build without the
    // 8-wide one.
    const bool avx512Runs = avx2Runs && hasAll (features.leaf7Ebx, avx512f | avx512cd | avx512dq | avx512bw | avx512vl)
                            && hasAll (features.xcr0, opmaskState | zmmUpperHalvesState | zmm16To31State);
    return { avx2Runs, avx512Runs };
}

ProcessorFeatures readProcessorFeatures() noexcept
{
    ProcessorFeatures features;
#if KELVRA_INSTRUCTION_SET_BUILDS
    readCpuid (features);
    // XGETBV faults where OSXSAVE is clear, so XCR0 is read only when that bit is set.
    if (hasAll (features.leaf1Ecx, osxsave))
        features.xcr0 = readXcr0();
#endif
    return features;
}
} // namespace quor::simd
