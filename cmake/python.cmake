# The Python module yrdic (python/), built with pybind11 for the system's
# Python 3 and installed where its modules are found (Debian:
# lib/python3/dist-packages). The engine is linked in, so the module needs
# no libyrdic.so beside it; its records are --json's entries, made by the
# same code as the CLI's.
find_package(Python3 COMPONENTS Interpreter Development.Module)
find_package(pybind11 CONFIG)
if(NOT Python3_FOUND OR NOT pybind11_FOUND)
  message(STATUS "No Python 3 headers or pybind11: the Python module is not built")
  return()
endif()

pybind11_add_module(yrdic_python MODULE python/yrdic_module.cpp)
set_target_properties(yrdic_python PROPERTIES OUTPUT_NAME yrdic LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/python)
target_link_libraries(yrdic_python PRIVATE yrdic_lookup_output yrdic_core yrdic_version)
target_compile_options(yrdic_python PRIVATE ${YRDIC_WARNINGS})
set(YRDIC_PYTHON_DIR ${CMAKE_INSTALL_LIBDIR}/python3/dist-packages CACHE STRING
    "Where the Python module is installed, under the prefix")
install(TARGETS yrdic_python LIBRARY DESTINATION ${YRDIC_PYTHON_DIR})
