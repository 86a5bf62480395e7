# Settings that only shorten the build; no product code changes with them.

file(GLOB KELVRA_JUCE_MODULE_SOURCES ${JUCE_MODULES_DIR}/juce_*/juce_*.cpp)

# kelvra_build_juce_unoptimised(<target>): the JUCE that a test host or a build
# tool compiles for itself, at -O0 and, in the sanitizer builds, uninstrumented
# (appended to the COMPILE_OPTIONS of JUCE's module sources in that target).
# Neither needs its speed or checks of it; the plug-in and the shared code,
# which the tests check, keep both.
function(kelvra_build_juce_unoptimised target)
    set(options -O0)
    if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # MinGW's linker takes minutes over the many sections of JUCE at -O0.
        set(options -O1)
    endif()
    if(NOT KELVRA_SANITIZE STREQUAL "" OR KELVRA_BUILD_FUZZERS)
        list(APPEND options -fno-sanitize=all)
    endif()
    set_property(SOURCE ${KELVRA_JUCE_MODULE_SOURCES} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${options})
endfunction()

# kelvra_precompile_juce_headers(<target> [REUSE_FROM <other>] [HEADERS <headers...>]):
# the target's own sources share one precompiled header of JUCE modules' headers
# (by default those of audio_utils and dsp), or the one of another target of the
# same flags. It appends the own code's flags to the header's source file and
# sets SKIP_PRECOMPILE_HEADERS on JUCE's module sources, which set up its headers
# themselves.
function(kelvra_precompile_juce_headers target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "REUSE_FROM" "HEADERS")
    if(ARG_REUSE_FROM)
        target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
    else()
        if(NOT ARG_HEADERS)
            set(ARG_HEADERS <juce_audio_utils/juce_audio_utils.h> <juce_dsp/juce_dsp.h>)
        endif()
        target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
        # The header is compiled with the flags of the code that uses it.
        get_target_property(binary_dir ${target} BINARY_DIR)
        kelvra_own_code_flags(flags ${target})
        set_property(SOURCE ${binary_dir}/CMakeFiles/${target}.dir/cmake_pch.hxx.cxx TARGET_DIRECTORY ${target}
                     APPEND PROPERTY COMPILE_OPTIONS ${flags})
    endif()
    set_property(SOURCE ${KELVRA_JUCE_MODULE_SOURCES} TARGET_DIRECTORY ${target} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
endfunction()
