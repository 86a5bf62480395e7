# The platform the build makes code for.
#
# KELVRA_X86_64: the target processor is x86-64 (the instruction-set builds exist).
# KELVRA_CROSS_WINDOWS: Windows code made on Linux with MinGW-w64 (tools/build-windows.sh),
# whose programs the tests run under Wine.

if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
    set(KELVRA_X86_64 ON)
else()
    set(KELVRA_X86_64 OFF)
endif()

if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(KELVRA_CROSS_WINDOWS ON)
else()
    set(KELVRA_CROSS_WINDOWS OFF)
endif()

# The build machine's CMake packages (JUCE, xsimd): found there also by a cross
# build, whose library architecture is not the build machine's.
file(GLOB KELVRA_BUILD_MACHINE_PACKAGES LIST_DIRECTORIES true /usr/lib/*/cmake)
list(APPEND KELVRA_BUILD_MACHINE_PACKAGES /usr/lib/cmake /usr/local/lib/cmake)

if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC for Win64 does not align the stack to 32 or 64 bytes, which the aligned
    # moves of AVX spills assume: the assembler writes every such move unaligned.
    add_compile_options(-Wa,-muse-unaligned-vector-move)
endif()

# kelvra_linux_program(<cache variable> <what it is>): the path of a program of a
# Linux build of this tree, which the Windows build runs on the build machine
# (tools/build-windows.sh sets it); the configure fails without it.
function(kelvra_linux_program variable description)
    set(${variable} "" CACHE FILEPATH "The ${description} of a Linux build of this tree")
    if(NOT EXISTS "${${variable}}")
        message(FATAL_ERROR "The Windows build runs the ${description} of a Linux build: "
                            "set ${variable} (tools/build-windows.sh does).")
    endif()
endfunction()
