if(WIN32)
  return()
endif()

# ICU's transforms give the characters that Shift-JIS has no form for one
# that it has (wstr/translit.cpp), for the converter and for the words
# programs look up; the Windows builds go without them.
find_package(ICU REQUIRED COMPONENTS uc i18n)
target_link_libraries(yrdic_core PUBLIC ICU::uc ICU::i18n)
set_source_files_properties(${PROJECT_SOURCE_DIR}/wstr/translit.cpp PROPERTIES COMPILE_DEFINITIONS YRDIC_HAVE_ICU)

# What those transforms give each single character they change, written at
# build time from the ICU linked here (exact for it): taking a character's
# form from the table spares making the transforms, milliseconds each.
add_executable(yrdic_gen_translit_forms scripts/gen-translit-forms.cpp)
target_link_libraries(yrdic_gen_translit_forms PRIVATE ICU::uc ICU::i18n)
target_compile_options(yrdic_gen_translit_forms PRIVATE ${YRDIC_WARNINGS})
set(YRDIC_TRANSLIT_FORMS ${CMAKE_BINARY_DIR}/generated/translit_forms.cpp)
add_custom_command(OUTPUT ${YRDIC_TRANSLIT_FORMS}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
                   COMMAND yrdic_gen_translit_forms ${YRDIC_TRANSLIT_FORMS}
                   DEPENDS yrdic_gen_translit_forms
                   COMMENT "Writing the single characters' forms from ICU's transforms"
                   VERBATIM)
target_sources(yrdic_core PRIVATE ${YRDIC_TRANSLIT_FORMS})

# libyrdic.so, its soname from the project's major version. Only the
# functions of the public headers leave it.
add_library(yrdic_shared SHARED ${YRDIC_LIBRARY_OBJECTS})
target_link_libraries(yrdic_shared PRIVATE yrdic_core)
set_target_properties(yrdic_shared PROPERTIES
  OUTPUT_NAME yrdic
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})
set(YRDIC_EXPORTS_MAP ${PROJECT_SOURCE_DIR}/resources/libyrdic.map)
target_link_options(yrdic_shared PRIVATE -Wl,--version-script=${YRDIC_EXPORTS_MAP})
set_property(TARGET yrdic_shared APPEND PROPERTY LINK_DEPENDS ${YRDIC_EXPORTS_MAP})

# The readers of other dictionary formats, the sort and the converter that
# the CLI's sort and convert commands are made of.
find_package(ZLIB REQUIRED)
file(GLOB YRDIC_CONVERT_SOURCES CONFIGURE_DEPENDS convert/*.cpp)
add_library(yrdic_convert STATIC ${YRDIC_CONVERT_SOURCES})
target_include_directories(yrdic_convert PUBLIC convert)
target_link_libraries(yrdic_convert PUBLIC yrdic_core ZLIB::ZLIB)
target_compile_options(yrdic_convert PRIVATE ${YRDIC_WARNINGS})

find_package(nlohmann_json 3 REQUIRED)

# The dictionaries' config file, read by yrdic serve --config and by the
# commands of the user's own dictionaries (lookup, list, add, remove).
add_library(yrdic_config STATIC config/dict_config.cpp)
target_include_directories(yrdic_config PUBLIC config)
target_compile_options(yrdic_config PRIVATE ${YRDIC_WARNINGS})

# The JSON and template output of a look-up's records, which the CLI and the
# Python module both give.
add_library(yrdic_lookup_output STATIC cli/lookup_output.cpp)
target_include_directories(yrdic_lookup_output PUBLIC cli)
target_link_libraries(yrdic_lookup_output PUBLIC yrdic_core nlohmann_json::nlohmann_json)
target_compile_options(yrdic_lookup_output PRIVATE ${YRDIC_WARNINGS})
set_target_properties(yrdic_lookup_output PROPERTIES POSITION_INDEPENDENT_CODE ON)

file(GLOB YRDIC_CLI_SOURCES CONFIGURE_DEPENDS cli/*.cpp)
list(REMOVE_ITEM YRDIC_CLI_SOURCES ${PROJECT_SOURCE_DIR}/cli/lookup_output.cpp)
add_executable(yrdic_cli ${YRDIC_CLI_SOURCES})
target_link_libraries(yrdic_cli PRIVATE yrdic_core yrdic_convert yrdic_config yrdic_lookup_output yrdic_version)
target_compile_options(yrdic_cli PRIVATE ${YRDIC_WARNINGS})
set_target_properties(yrdic_cli PROPERTIES OUTPUT_NAME yrdic)

include(${CMAKE_CURRENT_LIST_DIR}/install.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/python.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)

add_subdirectory(bench)

# yrdic serve: the DICT server (and the listeners that share its loop), linked into the CLI.
find_package(Threads REQUIRED)
file(GLOB YRDIC_SERVER_SOURCES CONFIGURE_DEPENDS server/*.cpp)
add_library(yrdic_server STATIC ${YRDIC_SERVER_SOURCES})
target_include_directories(yrdic_server PUBLIC server)
target_link_libraries(yrdic_server PUBLIC yrdic_core yrdic_config yrdic_version Threads::Threads)
# The regular expression strategies match with RE2: linear time, whatever the pattern.
find_package(PkgConfig REQUIRED)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
target_link_libraries(yrdic_server PRIVATE PkgConfig::RE2)
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(yrdic_server PRIVATE nlohmann_json::nlohmann_json)
target_compile_options(yrdic_server PRIVATE ${YRDIC_WARNINGS})
target_link_libraries(yrdic_cli PRIVATE yrdic_server)

include(${CMAKE_SOURCE_DIR}/cmake/http.cmake)
