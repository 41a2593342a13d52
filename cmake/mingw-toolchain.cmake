# The mingw-w64 cross build of one Windows target, named by YRDIC_MINGW (the triple)
# and YRDIC_MINGW_CPU; tests run under wine through scripts/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${YRDIC_MINGW_CPU})

# The posix thread model: its libstdc++ has std::mutex, which GoogleTest
# needs. Everything links statically, so no thread DLL is needed at run time.
set(CMAKE_C_COMPILER ${YRDIC_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${YRDIC_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${YRDIC_MINGW}-windres)
set(CMAKE_DLLTOOL ${YRDIC_MINGW}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${YRDIC_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

get_filename_component(YRDIC_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${YRDIC_WINE_RUN})
