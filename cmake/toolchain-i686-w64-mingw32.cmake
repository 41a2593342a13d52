# Cross build for 32-bit Windows with mingw-w64.
set(YRDIC_MINGW i686-w64-mingw32)
set(YRDIC_MINGW_CPU i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
