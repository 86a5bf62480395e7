# cmake -DSOURCE_DIR=<tree> -P CheckColourNames.cmake
# Every colour of the interface is named in ui/Palette.h, and every colour
# of the artwork generator in tools/artwork/ArtworkPalette.h: elsewhere no
# eight-digit hexadecimal number and no juce::Colour made from numbers, and in
# the interface no named JUCE colour but transparentBlack (nothing painted). The
# interface library (libraries/ui) keeps colours of its own.
cmake_minimum_required(VERSION 3.22)

set(palettes ui/Palette.h tools/artwork/ArtworkPalette.h)
set(hex "[0-9A-Fa-f]")
set(numbers "0[xX]${hex}${hex}${hex}${hex}${hex}${hex}${hex}${hex}|(^|[^A-Za-z_])Colour[ \t]*[({][ \t]*[0-9]|Colour::from")

set(offences "")
# Adds each line of the folder's sources that matches the pattern to offences.
function(check_folder folder pattern)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    list(REMOVE_ITEM files ${palettes})
    foreach(file IN LISTS files)
        file(READ ${SOURCE_DIR}/${file} content)
        # One list element per line: nothing in the text may split or join them.
        string(REGEX REPLACE "[][;\\]" "_" content "${content}")
        string(REPLACE "juce::Colours::transparentBlack" "" content "${content}")
        string(REPLACE "\n" ";" lines "${content}")
        set(number 0)
        foreach(line IN LISTS lines)
            math(EXPR number "${number} + 1")
            if(line MATCHES "${pattern}")
                list(APPEND offences "${file}:${number}: ${line}")
            endif()
        endforeach()
    endforeach()
    set(offences "${offences}" PARENT_SCOPE)
endfunction()

foreach(folder IN ITEMS ui/controls ui/editor ui/looks ui/presets ui/update processor)
    check_folder(${folder} "${numbers}|Colours::")
endforeach()
# The artwork's light and shadow are JUCE's white and black at an alpha.
check_folder(tools/artwork "${numbers}")

list(LENGTH offences count)
if(count GREATER 0)
    list(JOIN offences "\n" listed)
    message(FATAL_ERROR "${count} colours written outside the palettes:\n${listed}")
endif()
