# The HTTP side of yrdic serve: the reader page (web/) built into the
# program, and the listener with its JSON API (server/http/).
find_package(Boost 1.74 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Threads REQUIRED)

file(GLOB YRDIC_WEB_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
set(YRDIC_WEB_SOURCE ${CMAKE_BINARY_DIR}/generated/web_assets_data.cpp)
add_custom_command(
  OUTPUT ${YRDIC_WEB_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${YRDIC_WEB_SOURCE} -DINPUT_DIR=${CMAKE_SOURCE_DIR}/web
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_web.cmake
  DEPENDS ${YRDIC_WEB_FILES} ${CMAKE_SOURCE_DIR}/cmake/embed_web.cmake
  COMMENT "Building the reader page into the program")

file(GLOB YRDIC_HTTP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/server/http/*.cpp)
add_library(yrdic_http STATIC ${YRDIC_HTTP_SOURCES}
            ${YRDIC_WEB_SOURCE})
target_include_directories(yrdic_http PUBLIC ${CMAKE_SOURCE_DIR}/server/http ${CMAKE_SOURCE_DIR}/include)
# Beast speaks std::string_view, as the rest of the code does.
target_compile_definitions(yrdic_http PUBLIC BOOST_BEAST_USE_STD_STRING_VIEW)
target_link_libraries(yrdic_http PUBLIC yrdic_server Boost::headers nlohmann_json::nlohmann_json Threads::Threads)
target_compile_options(yrdic_http PRIVATE ${YRDIC_WARNINGS})
target_link_libraries(yrdic_cli PRIVATE yrdic_http)

find_package(GTest REQUIRED)
file(GLOB YRDIC_HTTP_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/http/*.cpp)
add_executable(yrdic_http_tests ${YRDIC_HTTP_TESTS})
target_link_libraries(yrdic_http_tests PRIVATE yrdic_http GTest::gtest GTest::gtest_main)
target_compile_options(yrdic_http_tests PRIVATE ${YRDIC_WARNINGS})
add_test(NAME http COMMAND yrdic_http_tests)

# The HTTP side as its clients see it, each test starting yrdic serve --http
# on a free port of 127.0.0.1: the API, many clients at once, and the page in
# Debian's chromium (skipped, with a message, when chromium is not there).
# Debian's python3 only: it is the one that sees python3-selenium.
set(YRDIC_PYTHON /usr/bin/python3)
add_test(NAME http-api COMMAND ${YRDIC_PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/api_test.py
         $<TARGET_FILE:yrdic_cli> ${CMAKE_SOURCE_DIR}/samples)
add_test(NAME http-load COMMAND ${YRDIC_PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/load_test.py
         $<TARGET_FILE:yrdic_cli> ${CMAKE_SOURCE_DIR}/samples)
add_test(NAME web-reader COMMAND ${YRDIC_PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/reader_test.py
         $<TARGET_FILE:yrdic_cli> ${CMAKE_SOURCE_DIR}/samples ${CMAKE_BINARY_DIR}/web-reader.png)
set_tests_properties(http-api PROPERTIES TIMEOUT 120)
set_tests_properties(http-load PROPERTIES TIMEOUT 240)
set_tests_properties(web-reader PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
