#pragma once

// KELVRA_AVX2_CLONES gives a function a second build for processors with AVX2,
// picked when the program loads, beside the build for every x86-64 processor.
// AVX2 brings no fused multiply-adds, so both builds give the same results.
// KELVRA_INLINE_INTO_CLONES makes a helper part of each build of its caller.
// GCC only: Clang 14 takes the clones only on a function's first declaration
// (the sanitizer builds use Clang and run the one build for every processor).
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
 #define KELVRA_AVX2_CLONES __attribute__ ((target_clones ("avx2", "default")))
 #define KELVRA_INLINE_INTO_CLONES __attribute__ ((always_inline)) inline
#else
 #define KELVRA_AVX2_CLONES
 #define KELVRA_INLINE_INTO_CLONES inline
#endif
