#pragma once

// Makes a helper part of its caller, and so of whichever instruction-set build
// the caller belongs to.
#if defined(_MSC_VER)
 #define KELVRA_FORCE_INLINE __forceinline
#elif defined(__GNUC__)
 #define KELVRA_FORCE_INLINE [[gnu::always_inline]] inline
#else
 #define KELVRA_FORCE_INLINE inline
#endif

// The same for a lambda, written after its parameter list.
#if defined(__GNUC__)
 #define KELVRA_FORCE_INLINE_LAMBDA __attribute__ ((always_inline))
#else
 #define KELVRA_FORCE_INLINE_LAMBDA
#endif

// The entry of a build for one instruction set (a file compiled with that
// set's flags): everything it calls is made part of it, so that no inline
// function it uses is left out of line compiled for that set, where the linker
// could pick it for callers in the other builds.
// Elsewhere (MSVC) the helpers' own forced inlining has to do it.
#if defined(__GNUC__)
 #define KELVRA_BUILD_ENTRY __attribute__ ((flatten))
#else
 #define KELVRA_BUILD_ENTRY
#endif
