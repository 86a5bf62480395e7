# cmake -DNM=<nm> -DOBJECTS=<a|b|...> -P CheckBuildSymbols.cmake
# Fails where an instruction-set build defines shared (weak or global) code
# whose name does not carry its xsimd architecture: the linker keeps one copy
# of such code for every build, and a copy compiled for AVX-512 would then run
# on processors without it.
string(REPLACE "|" ";" objects "${OBJECTS}")
if(NOT objects)
    message(FATAL_ERROR "no instruction-set builds given")
endif()
set(failures "")
foreach(object IN LISTS objects)
    execute_process(COMMAND ${NM} -C --defined-only ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${object}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    foreach(line IN LISTS lines)
        # Shared code: weak (W) or global (T). Shared data (type information, constants)
        # holds no instructions.
        if(line MATCHES "^[0-9a-f]* [WT] (.*)$")
            set(name "${CMAKE_MATCH_1}")
            if(NOT name MATCHES "xsimd::" AND NOT name MATCHES "^(DW\\.ref\\.__gxx_personality_v0|__clang_call_terminate)$")
                string(APPEND failures "\n  ${object}: ${name}")
            endif()
        endif()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "code shared between instruction-set builds:${failures}")
endif()
list(LENGTH objects count)
message(STATUS "${count} instruction-set builds define only their own code")
