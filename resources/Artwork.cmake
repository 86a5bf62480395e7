# Panel, knob, marker and logo images, drawn at build time by the artwork
# generator (tools/artwork), and the interface font taken from fonts-lato.
#
# Sets:
#   KELVRA_ARTWORK_DIR    folder holding the generated images
#   KELVRA_ARTWORK_FILES  the nine image paths, outputs of the generator run
#   KELVRA_FONT_FILE      Lato Regular (TrueType)
#   KELVRA_BOLD_FONT_FILE Lato Bold, for the interface's bold texts
# and the target kelvra_artwork, which builds the images.

set(KELVRA_FONT_FILE /usr/share/fonts/truetype/lato/Lato-Regular.ttf)
if(NOT EXISTS "${KELVRA_FONT_FILE}")
    message(FATAL_ERROR "Lato Regular not found at ${KELVRA_FONT_FILE}: install the Debian package fonts-lato (tools/setup.sh does).")
endif()
set(KELVRA_BOLD_FONT_FILE /usr/share/fonts/truetype/lato/Lato-Bold.ttf)
if(NOT EXISTS "${KELVRA_BOLD_FONT_FILE}")
    message(FATAL_ERROR "Lato Bold not found at ${KELVRA_BOLD_FONT_FILE}: install the Debian package fonts-lato (tools/setup.sh does).")
endif()

set(_kelvra_artwork_source_dir ${PROJECT_SOURCE_DIR}/tools/artwork)

if(KELVRA_CROSS_WINDOWS)
    # The images are drawn on the build machine, by the generator of a Linux build,
    # so that both platforms embed the same pictures.
    kelvra_linux_program(KELVRA_LINUX_ARTWORK_GENERATOR "artwork generator")
    add_executable(KelvraArtwork IMPORTED)
    set_target_properties(KelvraArtwork PROPERTIES IMPORTED_LOCATION ${KELVRA_LINUX_ARTWORK_GENERATOR})
    set(_kelvra_artwork_generator ${KELVRA_LINUX_ARTWORK_GENERATOR})
else()
    juce_add_console_app(KelvraArtwork PRODUCT_NAME "KelvraArtwork")
    kelvra_add_sources(KelvraArtwork
        ${_kelvra_artwork_source_dir}/ArtworkMain.cpp
        ${_kelvra_artwork_source_dir}/ArtworkFont.cpp
        ${_kelvra_artwork_source_dir}/KnobStrips.cpp
        ${_kelvra_artwork_source_dir}/ControlImages.cpp
        ${_kelvra_artwork_source_dir}/Logos.cpp
        ${_kelvra_artwork_source_dir}/PanelBackground.cpp)
    target_compile_definitions(KelvraArtwork PRIVATE
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1)
    # Its colours start from the interface's palette (ui/Palette.h).
    target_include_directories(KelvraArtwork PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(KelvraArtwork PRIVATE
        juce::juce_graphics
        juce::juce_recommended_config_flags)
    kelvra_build_juce_unoptimised(KelvraArtwork)
    set(_kelvra_artwork_generator KelvraArtwork)
endif()

set(KELVRA_ARTWORK_DIR ${CMAKE_BINARY_DIR}/resources/images)
set(KELVRA_ARTWORK_FILES "")
foreach(_image QuorLogo Quorlane Background Knob KnobModCarrier KnobModMod SliderThumb ModButtonCarrier ModButtonOverlay)
    list(APPEND KELVRA_ARTWORK_FILES ${KELVRA_ARTWORK_DIR}/${_image}.png)
endforeach()

add_custom_command(
    OUTPUT ${KELVRA_ARTWORK_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVRA_ARTWORK_DIR}
    COMMAND $<TARGET_FILE:KelvraArtwork> ${KELVRA_ARTWORK_DIR} ${KELVRA_FONT_FILE}
    DEPENDS ${_kelvra_artwork_generator} ${KELVRA_FONT_FILE}
    COMMENT "Drawing the panel, knob, marker and logo images"
    VERBATIM)
add_custom_target(kelvra_artwork ALL DEPENDS ${KELVRA_ARTWORK_FILES})

# Other directories (the tests) reach the folder and the font through the target.
set_target_properties(kelvra_artwork PROPERTIES
    KELVRA_ARTWORK_DIR "${KELVRA_ARTWORK_DIR}"
    KELVRA_FONT_FILE "${KELVRA_FONT_FILE}")
