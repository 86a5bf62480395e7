# cmake -DARCHIVE=<zip> -DOBJDUMP=<objdump> -P CheckWindowsArchive.cmake
# Fails unless the archive holds exactly the program, the plug-in's module in its
# bundle, the licence and the guide, and its two binaries import only DLLs that
# come with Windows (the compiler's runtime and the libraries are linked in).
cmake_policy(SET CMP0057 NEW)
set(expected Kelvra.exe Kelvra.vst3/Contents/x86_64-win/Kelvra.vst3 LICENSE README.txt)
set(windows_dlls advapi32 comdlg32 dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi
                 user32 version wininet winmm ws2_32 wsock32)

set(folder ${CMAKE_CURRENT_BINARY_DIR}/archive-contents)
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ARCHIVE} WORKING_DIRECTORY ${folder} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${ARCHIVE}")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
list(SORT files)
if(NOT files STREQUAL expected)
    message(FATAL_ERROR "the archive holds ${files}, not ${expected}")
endif()

foreach(binary Kelvra.exe Kelvra.vst3/Contents/x86_64-win/Kelvra.vst3)
    execute_process(COMMAND ${OBJDUMP} -p ${folder}/${binary} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} cannot read ${binary}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
    if(NOT imports)
        message(FATAL_ERROR "${binary} imports nothing: not a Windows binary")
    endif()
    set(names "")
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "DLL Name: (.+)\\.[dD][lL][lL]" "\\1" name "${import}")
        string(TOLOWER "${name}" name)
        list(APPEND names ${name})
        if(NOT name IN_LIST windows_dlls)
            message(FATAL_ERROR "${binary} imports ${name}.dll, which Windows does not bring")
        endif()
    endforeach()
    message(STATUS "${binary} imports ${names}")
endforeach()
