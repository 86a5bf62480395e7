#pragma once

// KELVRA_AVX2_CLONES gives a function of the per-sample code a second build
// for processors with AVX2, picked when the program loads, beside the build
// for every x86-64 processor (GCC's function clones; elsewhere the one build).
// AVX2 brings no fused multiply-adds, so both builds give the same results.
// Only with GCC: Clang 14's clones of a member function called from another
// file compute wrong results, so its build keeps the one for every processor.
// The effects' kernels have builds of their own (kelvra_add_instruction_set_builds).
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
 #define KELVRA_AVX2_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define KELVRA_AVX2_CLONES
#endif
