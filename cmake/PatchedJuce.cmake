# JUCE 7.0.5 from a patched copy of the installed module tree.
#
# The module tree of the installed JUCE package is copied into the build folder and
# the patches in patches/ are applied to the copy; every JUCE target of the project
# (the shared code, the plug-in wrappers, the tests, the host) is then made from the
# copy with the package's own CMake functions. A patch that no longer applies fails
# the configure. The copy is made again whenever a patch or the package changes.

set(KELVRA_JUCE_VERSION 7.0.5)
set(KELVRA_JUCE_PATCHES
    ${PROJECT_SOURCE_DIR}/patches/juce-7.0.5-vst3-state-trailer.patch
    ${PROJECT_SOURCE_DIR}/patches/juce-7.0.5-vst3-block-longer-than-announced.patch
    ${PROJECT_SOURCE_DIR}/patches/juce-7.0.5-synthesiser-steal-without-allocation.patch
    ${PROJECT_SOURCE_DIR}/patches/juce-7.0.5-number-exponent-overflow.patch
    ${PROJECT_SOURCE_DIR}/patches/juce-7.0.5-xml-processing-instruction-in-text.patch
    ${PROJECT_SOURCE_DIR}/patches/juce-7.0.5-windows-repaint-without-vertical-blank.patch
    ${PROJECT_SOURCE_DIR}/patches/juce-7.0.5-windows-request-time-outs.patch
    ${PROJECT_SOURCE_DIR}/patches/juce-7.0.5-string-from-empty-range.patch
    ${PROJECT_SOURCE_DIR}/patches/juce-7.0.5-utf8-shortest-form.patch)

find_path(KELVRA_JUCE_PACKAGE_DIR JUCEConfig.cmake
    PATHS ${KELVRA_BUILD_MACHINE_PACKAGES}
    PATH_SUFFIXES JUCE-${KELVRA_JUCE_VERSION}
    DOC "The folder of the installed JUCE package's CMake files"
    NO_CMAKE_FIND_ROOT_PATH
    REQUIRED)

# The package's own configuration names the module tree and juceaide.
file(READ ${KELVRA_JUCE_PACKAGE_DIR}/JUCEConfig.cmake _juce_config)
string(REGEX MATCH "set\\(JUCE_MODULES_DIR \"([^\"]+)\"" _match "${_juce_config}")
set(_juce_installed_modules ${CMAKE_MATCH_1})
string(REGEX MATCH "IMPORTED_LOCATION \"([^\"]+)\"" _match "${_juce_config}")
set(_juceaide ${CMAKE_MATCH_1})
if(NOT IS_DIRECTORY "${_juce_installed_modules}/juce_core" OR NOT EXISTS "${_juceaide}")
    message(FATAL_ERROR "The JUCE package in ${KELVRA_JUCE_PACKAGE_DIR} names no module tree or juceaide")
endif()

find_program(KELVRA_PATCH_PROGRAM patch REQUIRED)

set(_juce_copy ${CMAKE_BINARY_DIR}/juce/modules)
set(_juce_stamp_text "${_juce_installed_modules}")
foreach(patch_file IN LISTS KELVRA_JUCE_PATCHES ITEMS ${KELVRA_JUCE_PACKAGE_DIR}/JUCEConfigVersion.cmake)
    file(SHA256 ${patch_file} _hash)
    string(APPEND _juce_stamp_text ";${_hash}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KELVRA_JUCE_PATCHES})

set(_juce_stamp_file ${CMAKE_BINARY_DIR}/juce/patched.stamp)
set(_juce_old_stamp "")
if(EXISTS ${_juce_stamp_file})
    file(READ ${_juce_stamp_file} _juce_old_stamp)
endif()

if(NOT _juce_old_stamp STREQUAL _juce_stamp_text)
    message(STATUS "Copying JUCE ${KELVRA_JUCE_VERSION} into ${_juce_copy} and applying its patches")
    file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/juce)
    file(COPY ${_juce_installed_modules}/ DESTINATION ${_juce_copy})
    foreach(patch_file IN LISTS KELVRA_JUCE_PATCHES)
        execute_process(
            COMMAND ${KELVRA_PATCH_PROGRAM} -p1 --forward --batch --quiet -d ${_juce_copy} -i ${patch_file}
            RESULT_VARIABLE _result
            OUTPUT_VARIABLE _output
            ERROR_VARIABLE _output)
        if(NOT _result EQUAL 0)
            file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/juce)
            message(FATAL_ERROR "The JUCE patch ${patch_file} no longer applies to ${_juce_installed_modules}:\n${_output}")
        endif()
    endforeach()
    file(WRITE ${_juce_stamp_file} "${_juce_stamp_text}")
endif()

# What the package's configuration does, with the copy in place of the installed tree.
if(NOT TARGET juce::juceaide)
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${_juceaide}")
endif()
include(${KELVRA_JUCE_PACKAGE_DIR}/LV2_HELPER.cmake)

set(JUCE_MODULES_DIR "${_juce_copy}" CACHE INTERNAL "The path to JUCE modules")
include(${KELVRA_JUCE_PACKAGE_DIR}/JUCEModuleSupport.cmake)
include(${KELVRA_JUCE_PACKAGE_DIR}/JUCEUtils.cmake)

file(GLOB _juce_module_dirs LIST_DIRECTORIES true RELATIVE ${_juce_copy} ${_juce_copy}/juce_*)
list(SORT _juce_module_dirs)
foreach(module IN LISTS _juce_module_dirs)
    if(IS_DIRECTORY ${_juce_copy}/${module})
        juce_add_module(${_juce_copy}/${module} ALIAS_NAMESPACE juce)
    endif()
endforeach()

# Debian's JUCE takes zlib, libpng and libjpeg from the system and links them
# itself only on Linux: on Windows every program with JUCE's graphics links the
# static builds of tools/windows/build-dependencies.sh.
if(WIN32)
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(juce_graphics INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
endif()

set(JUCE_FOUND TRUE)
set(JUCE_VERSION ${KELVRA_JUCE_VERSION})
