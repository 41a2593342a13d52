# The package for Windows host developers, rebuilt with the tree:
#   <build>/dist/yrdic-VERSION-win32.zip (or -win64.zip), one folder of that name holding
#   the DLL, the header, the .def, the mingw and the MSVC import libraries, yrdic.exe,
#   README.txt, samples\ and examples\. `make dist` gathers both into build/dist/.
if(NOT WIN32)
  return()
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(YRDIC_DIST_TARGET win32)
  set(machine i386)
  # Written beside the mingw import library by win32-implib.cmake: the decorated
  # names (DicStart@32) that a 32-bit MSVC program calls.
  set(implib_def $<TARGET_LINKER_FILE:yrdic_dll>.def)
else()
  set(YRDIC_DIST_TARGET win64)
  set(machine i386:x86-64)
  set(implib_def ${PROJECT_SOURCE_DIR}/resources/yrdic.def)
endif()

# The MSVC import library. --kill-at gives every import the name type
# "undecorate": _DicStart@32 in the library imports DicStart from the DLL.
find_program(YRDIC_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
set(msvc_implib ${CMAKE_BINARY_DIR}/yrdic.lib)
add_custom_command(OUTPUT ${msvc_implib}
  COMMAND ${YRDIC_LLVM_DLLTOOL} -m ${machine} --kill-at -D yrdic.dll -d ${implib_def} -l ${msvc_implib}
  DEPENDS yrdic_dll ${PROJECT_SOURCE_DIR}/resources/yrdic.def
  COMMENT "Writing yrdic.lib, the import library for Microsoft's linker"
  VERBATIM)

set(name yrdic-${PROJECT_VERSION}-${YRDIC_DIST_TARGET})
set(dist ${CMAKE_BINARY_DIR}/dist)
set(stage ${dist}/${name})
set(YRDIC_DIST_ZIP ${dist}/${name}.zip)
configure_file(${PROJECT_SOURCE_DIR}/docs/package-readme.txt.in ${CMAKE_BINARY_DIR}/generated/README.txt
               @ONLY NEWLINE_STYLE CRLF)

file(GLOB samples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/*.txt)
set(examples ${PROJECT_SOURCE_DIR}/examples/lookup_demo.c ${PROJECT_SOURCE_DIR}/examples/screenshot.h)
set(plain_files ${PROJECT_SOURCE_DIR}/include/yrdic.h ${PROJECT_SOURCE_DIR}/resources/yrdic.def
                ${CMAKE_BINARY_DIR}/generated/README.txt ${PROJECT_SOURCE_DIR}/NOTICE ${msvc_implib})
set(programs $<TARGET_FILE:yrdic_dll>)
set(program_targets yrdic_dll)
set(staged_programs ${stage}/yrdic.dll)
if(TARGET yrdic_cli)
  list(APPEND programs $<TARGET_FILE:yrdic_cli>)
  list(APPEND program_targets yrdic_cli)
  list(APPEND staged_programs ${stage}/yrdic.exe)
endif()

# The programs go without their debug information; the folder is made afresh,
# so that nothing of an earlier version stays in it.
add_custom_command(OUTPUT ${YRDIC_DIST_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/samples ${stage}/examples
  COMMAND ${CMAKE_COMMAND} -E copy ${programs} $<TARGET_LINKER_FILE:yrdic_dll> ${plain_files} ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${samples} ${stage}/samples
  COMMAND ${CMAKE_COMMAND} -E copy ${examples} ${stage}/examples
  COMMAND ${CMAKE_STRIP} --strip-debug ${staged_programs}
  COMMAND ${CMAKE_COMMAND} -E chdir ${dist} ${CMAKE_COMMAND} -E tar cf ${name}.zip --format=zip ${name}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  DEPENDS ${program_targets} ${msvc_implib} ${plain_files} ${samples} ${examples}
  COMMENT "Packing ${name}.zip"
  VERBATIM)
add_custom_target(dist ALL DEPENDS ${YRDIC_DIST_ZIP})
