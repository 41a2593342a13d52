# The release version has one home, the project version in CMakeLists.txt.
# Programs read it from yrdic_version.h (target yrdic_version); Windows
# modules carry it in a VERSIONINFO resource (yrdic_version_resource).
configure_file(${PROJECT_SOURCE_DIR}/resources/yrdic_version.h.in
               ${CMAKE_BINARY_DIR}/generated/yrdic_version.h @ONLY)
add_library(yrdic_version INTERFACE)
target_include_directories(yrdic_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

# yrdic_version_resource(TARGET FILE_NAME FILE_TYPE DESCRIPTION): adds to
# TARGET a version resource that names the module FILE_NAME (yrdic.dll), of
# type FILE_TYPE (VFT_DLL, VFT_APP), described as DESCRIPTION (ASCII).
function(yrdic_version_resource target file_name file_type description)
  set(YRDIC_FILE_NAME ${file_name})
  set(YRDIC_FILE_TYPE ${file_type})
  set(YRDIC_FILE_DESCRIPTION ${description})
  set(rc ${CMAKE_BINARY_DIR}/generated/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
