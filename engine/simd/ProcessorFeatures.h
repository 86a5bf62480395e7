#pragma once

#include <cstdint>

// What the processor reports of the instruction sets that the wide builds use
// and of the register state that the operating system saves (XCR0), and which
// wide builds may run on that. A set runs only where the processor has it and
// the system has enabled its registers: elsewhere its first instruction faults.
namespace quor::simd
{
struct ProcessorFeatures
{
    std::uint32_t leaf1Ecx = 0; // CPUID leaf 1, ECX: AVX, OSXSAVE
    std::uint32_t leaf7Ebx = 0; // CPUID leaf 7, subleaf 0, EBX: AVX2, AVX-512; 0 where the leaf is missing
    std::uint64_t xcr0 = 0;     // XGETBV 0; 0 where OSXSAVE is clear (the instruction would fault)
};

struct WideBuilds
{
    bool avx2 = false;
    bool avx512 = false;
};

// The wide builds that a processor with these features runs.
WideBuilds wideBuildsFor (const ProcessorFeatures& features) noexcept;

// This processor's features; all zero where the program has no wide builds.
ProcessorFeatures readProcessorFeatures() noexcept;
} // namespace quor::simd
