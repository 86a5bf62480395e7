# Builds under the sanitizers, each in a build folder of its own (tools/sanitizers.sh
# drives them). KELVRA_SANITIZE lists the sanitizers for every target of the build:
# "address,undefined" or "thread". KELVRA_BUILD_FUZZERS adds the libFuzzer targets
# (tests/fuzz) and libFuzzer's coverage instrumentation of all code; it needs Clang.

set(KELVRA_SANITIZE "" CACHE STRING "Sanitizers for every target: address,undefined or thread")
option(KELVRA_BUILD_FUZZERS "Build the libFuzzer targets (Clang)" OFF)

if(KELVRA_BUILD_FUZZERS AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need Clang (CMAKE_CXX_COMPILER=clang++)")
endif()

if(NOT KELVRA_SANITIZE STREQUAL "")
    # -O1 as the sanitizers advise: reports keep their frames, and the build takes a
    # third less time than at -O3.
    set(_sanitize_flags -fsanitize=${KELVRA_SANITIZE} -O1 -fno-omit-frame-pointer -gline-tables-only)
    if(KELVRA_SANITIZE MATCHES "undefined")
        # Every report fails the run; float division by zero is defined (infinity) in IEEE arithmetic.
        list(APPEND _sanitize_flags -fno-sanitize-recover=undefined -fno-sanitize=float-divide-by-zero)
    endif()
    add_compile_options(${_sanitize_flags})
    add_link_options(-fsanitize=${KELVRA_SANITIZE})
endif()

if(KELVRA_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The plug-in is loaded into sanitized hosts, whose runtime it uses: its link may
# leave the sanitizers' symbols to the host (JUCE links plug-ins with --no-undefined).
function(kelvra_allow_sanitizer_runtime_from_host target)
    if(NOT KELVRA_SANITIZE STREQUAL "")
        target_link_options(${target} PRIVATE -Wl,-z,undefs)
    endif()
endfunction()
