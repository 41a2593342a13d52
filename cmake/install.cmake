# What `cmake --install` puts under the prefix on Linux: libyrdic.so with its
# soname, the two public headers, a pkg-config file, a CMake package
# (find_package(yrdic) gives the target yrdic::yrdic), the yrdic command and
# NOTICE (the licences of the data compiled in); package.cmake adds the man
# page and the rest of a system install.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(yrdic_shared PROPERTIES EXPORT_NAME yrdic)
target_include_directories(yrdic_shared INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS yrdic_shared EXPORT yrdicTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/yrdic.h include/yrdic_engine.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS yrdic_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES NOTICE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The pkg-config file finds the prefix from its own place, so that a tree
# installed with --prefix or DESTDIR anywhere still describes itself.
file(RELATIVE_PATH YRDIC_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" YRDIC_PC_TO_PREFIX "${YRDIC_PC_TO_PREFIX}")
configure_file(resources/yrdic.pc.in ${CMAKE_BINARY_DIR}/generated/yrdic.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/yrdic.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(YRDIC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/yrdic)
install(EXPORT yrdicTargets NAMESPACE yrdic:: DESTINATION ${YRDIC_CMAKE_DIR})
configure_package_config_file(resources/yrdicConfig.cmake.in
  ${CMAKE_BINARY_DIR}/generated/yrdicConfig.cmake INSTALL_DESTINATION ${YRDIC_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/generated/yrdicConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/generated/yrdicConfig.cmake
              ${CMAKE_BINARY_DIR}/generated/yrdicConfigVersion.cmake
        DESTINATION ${YRDIC_CMAKE_DIR})
