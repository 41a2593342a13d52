# Cross build for 64-bit Windows with mingw-w64.
set(YRDIC_MINGW x86_64-w64-mingw32)
set(YRDIC_MINGW_CPU x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
