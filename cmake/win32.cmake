# The Windows build: yrdic.dll with its import library and the MAKEINDEX
# dialog, linked with a static runtime so that the DLL needs no mingw DLL
# beside it. Every program of the tree links the runtime statically too.
if(NOT WIN32)
  return()
endif()

enable_language(RC)

# The DLL and every program in the top of the build tree: test hosts find
# yrdic.dll beside them, as in a host's own folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_link_options(-static -static-libgcc -static-libstdc++)

# windres reads the resources as CP932 (the file's pragma says so); the
# source stays UTF-8 like every other source.
find_program(YRDIC_ICONV iconv REQUIRED)
set(YRDIC_RC ${CMAKE_BINARY_DIR}/resources/yrdic.rc)
add_custom_command(OUTPUT ${YRDIC_RC}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND ${YRDIC_ICONV} -f UTF-8 -t CP932 -o ${YRDIC_RC} ${CMAKE_SOURCE_DIR}/resources/yrdic.rc
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/yrdic.rc
  COMMENT "Converting resources/yrdic.rc to CP932"
  VERBATIM)
# Linked into the DLL and into the test programs, so that a program's own
# module also holds MAKEINDEX.
add_library(yrdic_resources OBJECT ${YRDIC_RC})
target_include_directories(yrdic_resources PRIVATE ${CMAKE_SOURCE_DIR}/resources)

add_library(yrdic_dll SHARED ${YRDIC_LIBRARY_OBJECTS} $<TARGET_OBJECTS:yrdic_resources>
            ${CMAKE_SOURCE_DIR}/resources/yrdic.def)
target_link_libraries(yrdic_dll PRIVATE yrdic_core)
target_include_directories(yrdic_dll INTERFACE ${CMAKE_SOURCE_DIR}/include)
set_target_properties(yrdic_dll PROPERTIES OUTPUT_NAME yrdic PREFIX "")
yrdic_version_resource(yrdic_dll yrdic.dll VFT_DLL "yrdic dictionary look-up library")

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The .def names are plain; the __stdcall symbols are decorated.
  target_link_options(yrdic_dll PRIVATE -Wl,--enable-stdcall-fixup)
  add_custom_command(TARGET yrdic_dll POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL}
            -DCORE=$<TARGET_FILE:yrdic_core> -DDEF=${CMAKE_SOURCE_DIR}/resources/yrdic.def
            -DIMPLIB=$<TARGET_LINKER_FILE:yrdic_dll> -P ${CMAKE_CURRENT_LIST_DIR}/win32-implib.cmake
    COMMENT "Writing the import library of yrdic.dll"
    VERBATIM)
endif()

# yrdic.exe: the command line tool for Windows consoles, with the commands
# that build there (index and lookup; the readers behind sort and convert
# need iconv, zlib and POSIX file calls, and serve POSIX signals). CLI11 is
# header-only, as is nlohmann/json: their headers are reached through a
# folder of their own, so that the host's other headers stay out of the
# cross build.
find_path(YRDIC_CLI11_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(cli11 ${CMAKE_BINARY_DIR}/cli11)
file(MAKE_DIRECTORY ${cli11})
file(CREATE_LINK ${YRDIC_CLI11_DIR}/CLI ${cli11}/CLI SYMBOLIC)
find_path(YRDIC_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(CREATE_LINK ${YRDIC_JSON_DIR}/nlohmann ${cli11}/nlohmann SYMBOLIC)
set(YRDIC_CLI_PARTS main options console messages output files interrupt cmd_index cmd_lookup lookup_output)
list(TRANSFORM YRDIC_CLI_PARTS PREPEND ${CMAKE_SOURCE_DIR}/cli/)
list(TRANSFORM YRDIC_CLI_PARTS APPEND .cpp)
add_executable(yrdic_cli ${YRDIC_CLI_PARTS})
target_include_directories(yrdic_cli SYSTEM PRIVATE ${cli11})
target_compile_definitions(yrdic_cli PRIVATE YRDIC_STATIC_LIBRARY)
target_link_libraries(yrdic_cli PRIVATE yrdic_core yrdic_version)
target_compile_options(yrdic_cli PRIVATE ${YRDIC_WARNINGS})
set_target_properties(yrdic_cli PROPERTIES OUTPUT_NAME yrdic)
yrdic_version_resource(yrdic_cli yrdic.exe VFT_APP "yrdic command line tool")
