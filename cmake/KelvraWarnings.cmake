# JUCE's recommended warning flags, applied to the project's own sources only
# (JUCE's module sources compiled into the same target keep their own flags).
# JUCE's headers are included as system headers there, so only our code warns.
get_target_property(KELVRA_WARNING_FLAGS juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
get_target_property(_juce_core_includes juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)

# Zero warnings is the rule (-Werror where KELVRA_WERROR is on).
option(KELVRA_WERROR "Treat warnings in the project's own code as errors" ON)

set(KELVRA_OWN_CODE_FLAGS ${KELVRA_WARNING_FLAGS})
if(KELVRA_WERROR)
    list(APPEND KELVRA_OWN_CODE_FLAGS -Werror)
endif()
# GCC and Clang note that wide vector values would pass differently between
# builds for different instruction sets; ours pass only between inlined
# functions.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    list(APPEND KELVRA_OWN_CODE_FLAGS -Wno-psabi)
endif()

# kelvra_own_code_flags(<variable> <target>): the flags of the project's own code in
# the target, JUCE's headers among them as system headers: the modules a layer may
# use (cmake/Layers.cmake), or all of them.
function(kelvra_own_code_flags variable target)
    get_target_property(juce ${target} KELVRA_JUCE_INCLUDE)
    if(NOT juce)
        set(juce ${_juce_core_includes})
    endif()
    set(${variable} ${KELVRA_OWN_CODE_FLAGS} "-isystem${juce}" PARENT_SCOPE)
endfunction()

# kelvra_add_sources(<target> <files...>): adds project sources to a target and
# appends the flags of the project's own code to each file's COMPILE_OPTIONS in
# that target's folder, once a file however many targets there take it. Every
# function here that gives a file options appends them, so the order of the
# calls never drops an option set before.
function(kelvra_add_sources target)
    target_sources(${target} PRIVATE ${ARGN})
    kelvra_own_code_flags(flags ${target})
    foreach(source IN LISTS ARGN)
        get_property(given SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY KELVRA_OWN_CODE_FLAGS_GIVEN)
        if(NOT given)
            set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${flags})
            set_property(SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY KELVRA_OWN_CODE_FLAGS_GIVEN TRUE)
        endif()
    endforeach()
endfunction()
