# The tests of the Windows build, run under Wine: each test program is a Windows
# program started by tools/windows/wine.sh in one private Wine session of the
# build folder (its own prefix and X server), which the fixture "wine" starts
# before the first test and ends after the last.

set(KELVRA_WINE_SESSION ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/windows/wine.sh ${KELVRA_WINE_SESSION})

add_test(NAME WineSession.Start COMMAND ${PROJECT_SOURCE_DIR}/tools/windows/wine-session.sh start ${KELVRA_WINE_SESSION})
add_test(NAME WineSession.Stop COMMAND ${PROJECT_SOURCE_DIR}/tools/windows/wine-session.sh stop ${KELVRA_WINE_SESSION})
set_tests_properties(WineSession.Start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
set_tests_properties(WineSession.Stop PROPERTIES FIXTURES_CLEANUP wine)

# GoogleTest from the sources Debian ships, built by the cross compiler (its targets
# GTest::gtest and GTest::gmock).
set(INSTALL_GTEST OFF)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# kelvra_windows_path(<variable> <path>): the path as a Windows program under Wine
# names it (Wine's drive Z: is the root folder).
function(kelvra_windows_path variable path)
    string(REPLACE "/" "\\\\" windows "${path}")
    set(${variable} "Z:${windows}" PARENT_SCOPE)
endfunction()

# The build machine's Python, which Windows programs under Wine can start (a
# launcher script such as pyenv's cannot be).
find_program(KELVRA_LINUX_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# kelvra_wine_test_properties(<tests...>): the tests run in the Wine session.
function(kelvra_wine_test_properties)
    set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine)
endfunction()
