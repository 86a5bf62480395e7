#pragma once

#include "engine/simd/ForceInline.h"

// Builds of one function for several instruction sets, chosen at run time.
//
// KELVRA_AVX2_CLONES gives a function a second build for processors with AVX2,
// picked when the program loads, beside the build for every x86-64 processor.
// AVX2 brings no fused multiply-adds, so both builds give the same results.
// KELVRA_INLINE_INTO_CLONES makes a helper part of each build of its caller.
// Only with GCC: Clang 14's clones of a member function called from another
// file compute wrong results, so its build keeps the one for every processor.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
 #define KELVRA_AVX2_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define KELVRA_AVX2_CLONES
#endif
#define KELVRA_INLINE_INTO_CLONES KELVRA_FORCE_INLINE

// KELVRA_WIDE_BUILDS is 1 where a function can be built for AVX2
// (KELVRA_AVX2_BUILD) and for AVX-512 (KELVRA_AVX512_BUILD) beside the rest
// of its file; the block loops of the effects run there, chosen by
// quor::simd::runsAvx2 and runsAvx512. AVX-512 has fused multiply-adds: the
// files using it are compiled without contraction, so every build rounds each
// product.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
 #define KELVRA_WIDE_BUILDS 1
 #define KELVRA_AVX2_BUILD __attribute__ ((target ("avx2")))
 #define KELVRA_AVX512_BUILD __attribute__ ((target ("avx512f,avx512dq,avx512bw,avx512vl")))
#else
 #define KELVRA_WIDE_BUILDS 0
#endif
