# The project's code in layers, each the library of one folder, which sees only
# its own folder and the folders of the layers below it:
#
#   Kelvra               plugin/          the shared code of both deliverables, with JUCE
#   kelvra_interface     ui/              on the processor and the interface library
#   kelvra_processor     processor/       with the embedded resources' index
#   kelvra_engine        engine/          of JUCE only the modules without an interface
#   kelvra_ui_library    libraries/ui/    the interface library: JUCE and the DSP library
#   kelvra_dsp_library   libraries/dsp/   the DSP library: no JUCE
#
# A layer's sources reach headers through a folder of links to the folders it may
# see (and to the JUCE modules it may use), never through the source tree's root:
# a header of a layer above is not found, and the include does not build. The
# layers are object libraries whose objects the plug-in's library holds together
# with JUCE, so no link order among them matters.

# kelvra_add_layer(<target> <folder> [BELOW <layers...>] [NO_JUCE | JUCE_MODULES <modules...>]):
# the layer of <folder> on top of the given layers, seeing the JUCE modules given
# (none with NO_JUCE, all of them when none are given).
function(kelvra_add_layer target folder)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "NO_JUCE" "" "BELOW;JUCE_MODULES")
    add_library(${target} OBJECT)

    set(folders ${folder})
    foreach(below IN LISTS ARG_BELOW)
        get_target_property(below_folders ${below} KELVRA_LAYER_FOLDERS)
        list(APPEND folders ${below_folders})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(view ${CMAKE_BINARY_DIR}/layers/${target})
    file(REMOVE_RECURSE ${view})
    foreach(seen IN LISTS folders)
        get_filename_component(parent ${view}/${seen} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${seen} ${view}/${seen} SYMBOLIC)
    endforeach()

    set(juce ${JUCE_MODULES_DIR})
    if(ARG_NO_JUCE OR ARG_JUCE_MODULES)
        set(juce ${CMAKE_BINARY_DIR}/layers/${target}-juce)
        file(REMOVE_RECURSE ${juce})
        file(MAKE_DIRECTORY ${juce})
        foreach(module IN LISTS ARG_JUCE_MODULES)
            file(CREATE_LINK ${JUCE_MODULES_DIR}/${module} ${juce}/${module} SYMBOLIC)
        endforeach()
    endif()

    set_target_properties(${target} PROPERTIES
        KELVRA_LAYER_FOLDERS "${folders}"
        KELVRA_JUCE_INCLUDE ${juce}
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PRIVATE ${view})
    # The plug-in's JUCE settings, as the shared code compiles JUCE with them.
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Kelvra,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PUBLIC ${ARG_BELOW} juce::juce_recommended_config_flags)
endfunction()
