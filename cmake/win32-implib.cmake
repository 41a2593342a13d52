# Writes the import library of the 32-bit yrdic.dll. The DLL exports the plain
# names of resources/yrdic.def; a C host that includes yrdic.h calls the
# __stdcall names (_DicVersion@4 ...). dlltool --kill-at makes a library that
# provides the decorated symbols and imports the plain names.
# cmake -DNM= -DDLLTOOL= -DCORE=<libyrdic_core.a> -DDEF=<yrdic.def> -DIMPLIB=<out> -P win32-implib.cmake
execute_process(COMMAND ${NM} -g --defined-only ${CORE}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${CORE}")
endif()

file(STRINGS ${DEF} lines)
set(exports OFF)
set(decorated "LIBRARY yrdic.dll\nEXPORTS\n")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line MATCHES "^EXPORTS")
    set(exports ON)
  elseif(exports AND line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)")
    set(name ${CMAKE_MATCH_1})
    if(NOT symbols MATCHES " T _(${name}@[0-9]+)\n")
      message(FATAL_ERROR "no __stdcall definition of ${name} in ${CORE}")
    endif()
    string(APPEND decorated "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()

file(WRITE ${IMPLIB}.def "${decorated}")
execute_process(COMMAND ${DLLTOOL} --kill-at -d ${IMPLIB}.def -D yrdic.dll -l ${IMPLIB}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${DLLTOOL} failed")
endif()
