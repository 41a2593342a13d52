# What a system install adds to the library and the command (make install,
# and the Debian package of make deb, built with CPack): the man page
# compressed, bash and zsh completions, the systemd unit of yrdic serve with
# its config, and the package's copyright and changelog. Under the prefix
# /usr (the package) the config goes to /etc and the unit to
# /lib/systemd/system, as Debian has them; under any other prefix both stay
# below it.
find_program(YRDIC_GZIP gzip REQUIRED)
set(YRDIC_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${YRDIC_PACKAGE_FILES})

# gzip -n: no name or time inside, so that the same page gives the same bytes.
add_custom_command(OUTPUT ${YRDIC_PACKAGE_FILES}/yrdic.1.gz
  COMMAND ${YRDIC_GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/yrdic.1 > ${YRDIC_PACKAGE_FILES}/yrdic.1.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/yrdic.1 VERBATIM)

# The package's changelog (a native Debian package names it changelog.gz)
# points at CHANGELOG.md, which holds the releases.
string(TIMESTAMP YRDIC_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(YRDIC_MAINTAINER "yrdic developers <yrdic@users.noreply.github.com>")
file(WRITE ${YRDIC_PACKAGE_FILES}/changelog
  "yrdic (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}; CHANGELOG.md in this folder lists what it brought.\n\n"
  " -- ${YRDIC_MAINTAINER}  ${YRDIC_CHANGELOG_DATE}\n")
add_custom_command(OUTPUT ${YRDIC_PACKAGE_FILES}/changelog.gz
  COMMAND ${YRDIC_GZIP} -9nc ${YRDIC_PACKAGE_FILES}/changelog > ${YRDIC_PACKAGE_FILES}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/CMakeLists.txt VERBATIM)
add_custom_target(yrdic_package_files ALL
  DEPENDS ${YRDIC_PACKAGE_FILES}/yrdic.1.gz ${YRDIC_PACKAGE_FILES}/changelog.gz)

install(FILES ${YRDIC_PACKAGE_FILES}/yrdic.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE CHANGELOG.md README.md resources/copyright ${YRDIC_PACKAGE_FILES}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES resources/completions/yrdic.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME yrdic)
install(FILES resources/completions/_yrdic DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

# The unit names the command and its config where the install puts them.
set(YRDIC_FULL_BINDIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
set(YRDIC_SERVE_CONFIG ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}/yrdic/serve.conf)
set(YRDIC_PACKAGE_PREFIX /usr)
configure_file(resources/systemd/yrdic-serve.service.in ${YRDIC_PACKAGE_FILES}/yrdic-serve.service @ONLY)
set(YRDIC_FULL_BINDIR ${YRDIC_PACKAGE_PREFIX}/${CMAKE_INSTALL_BINDIR})
set(YRDIC_SERVE_CONFIG /etc/yrdic/serve.conf)
configure_file(resources/systemd/yrdic-serve.service.in ${YRDIC_PACKAGE_FILES}/system/yrdic-serve.service @ONLY)
install(CODE "
  # file(INSTALL) puts DESTDIR in front of these itself.
  if(CMAKE_INSTALL_PREFIX STREQUAL \"${YRDIC_PACKAGE_PREFIX}\")
    set(etc \"/etc/yrdic\")
    set(units \"/lib/systemd/system\")
    set(unit \"${YRDIC_PACKAGE_FILES}/system/yrdic-serve.service\")
  else()
    set(etc \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}/yrdic\")
    set(units \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
    set(unit \"${YRDIC_PACKAGE_FILES}/yrdic-serve.service\")
  endif()
  file(INSTALL \"${PROJECT_SOURCE_DIR}/resources/systemd/serve.conf\" DESTINATION \"\${etc}\")
  file(INSTALL \"\${unit}\" DESTINATION \"\${units}\")
")

# make deb: the package of the Linux tree, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yrdic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${YRDIC_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${YRDIC_PACKAGE_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dictionary look-up over plain-text Shift-JIS dictionaries")
# The synopsis is the summary above; CPack indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "yrdic looks words up in plain-text dictionaries written in Shift-JIS, with\n"
  "English base forms, phrase headwords and a prefix listing. The package\n"
  "holds the command yrdic (index, lookup, sort, convert from dictd, StarDict,\n"
  "EDICT and tab files, and serve, a DICT server with a reader page for the\n"
  "browser), the library libyrdic with its headers, pkg-config and CMake\n"
  "files, the Python module yrdic, shell completions and a systemd unit.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The Python module is built for one minor version of Python 3.
if(TARGET yrdic_python)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}.99)")
endif()
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/yrdic/yrdic")
set(CPACK_STRIP_FILES ON)
# The config is the administrator's (a conffile); the library's loader cache
# is renewed once the package is in.
file(WRITE ${YRDIC_PACKAGE_FILES}/conffiles "/etc/yrdic/serve.conf\n")
file(WRITE ${YRDIC_PACKAGE_FILES}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${YRDIC_PACKAGE_FILES}/conffiles ${YRDIC_PACKAGE_FILES}/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
