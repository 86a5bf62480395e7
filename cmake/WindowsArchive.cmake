# The archive that the update service offers for Windows, Kelvra-Windows.zip in the
# build folder: the program, the plug-in bundle with its module, the licence and a
# short guide, the binaries stripped of their symbols.

set(KELVRA_WINDOWS_ARCHIVE ${CMAKE_BINARY_DIR}/Kelvra-Windows.zip CACHE INTERNAL "The Windows archive")
set(_stage ${CMAKE_BINARY_DIR}/archive)
set(_module Kelvra.vst3/Contents/x86_64-win/Kelvra.vst3)
set(_guide ${CMAKE_BINARY_DIR}/README-Windows.txt)
configure_file(${PROJECT_SOURCE_DIR}/plugin/README-Windows.txt.in ${_guide} @ONLY)

add_custom_command(
    OUTPUT ${KELVRA_WINDOWS_ARCHIVE}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_stage} ${KELVRA_WINDOWS_ARCHIVE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage}/Kelvra.vst3/Contents/x86_64-win
    COMMAND ${CMAKE_STRIP} -o ${_stage}/Kelvra.exe $<TARGET_FILE:Kelvra_Standalone>
    COMMAND ${CMAKE_STRIP} -o ${_stage}/${_module} $<TARGET_FILE:Kelvra_VST3>
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${_stage}/LICENSE
    COMMAND ${CMAKE_COMMAND} -E copy ${_guide} ${_stage}/README.txt
    COMMAND ${CMAKE_COMMAND} -E chdir ${_stage}
            ${CMAKE_COMMAND} -E tar cf ${KELVRA_WINDOWS_ARCHIVE} --format=zip Kelvra.exe Kelvra.vst3 LICENSE README.txt
    DEPENDS Kelvra_Standalone Kelvra_VST3 $<TARGET_FILE:Kelvra_Standalone> $<TARGET_FILE:Kelvra_VST3>
            ${PROJECT_SOURCE_DIR}/LICENSE ${_guide}
    COMMENT "Packing ${KELVRA_WINDOWS_ARCHIVE}"
    VERBATIM)
add_custom_target(kelvra_windows_archive ALL DEPENDS ${KELVRA_WINDOWS_ARCHIVE})
