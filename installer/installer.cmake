# What a Windows user downloads, made from the built programs (target `packages`):
#   installer/Lumora-<version>-win64.zip   the shipped files, to unpack anywhere
#   installer/Lumora-<version>-setup.exe   the per-user installer (lumora.nsi)
# Both hold the same staged files: the programs stripped, Drowsel's pictures, README.txt.
# The debug information stripped from the programs is kept in installer/debug/, each file
# named in its program's debug link, for crash analysis. Included by the top-level
# CMakeLists.txt after art/art.cmake; the variables set here name the artefacts for the
# tests and scripts/release.
find_program(MAKENSIS makensis REQUIRED)
find_program(ZIP_PROGRAM zip REQUIRED)
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "installer: no objcopy for the Windows programs")
endif()

set(PACKAGE_DIR ${CMAKE_BINARY_DIR}/installer)
set(PACKAGE_STAGE ${PACKAGE_DIR}/stage)
set(PACKAGE_DEBUG_DIR ${PACKAGE_DIR}/debug)
set(PACKAGE_ZIP ${PACKAGE_DIR}/Lumora-${PROJECT_VERSION}-win64.zip)
set(PACKAGE_SETUP ${PACKAGE_DIR}/Lumora-${PROJECT_VERSION}-setup.exe)
file(MAKE_DIRECTORY ${PACKAGE_STAGE}/Drowsel ${PACKAGE_DEBUG_DIR})
# scripts/release reads the version here, so that the project's VERSION stays its one source.
file(CONFIGURE OUTPUT ${PACKAGE_DIR}/version.txt CONTENT "${PROJECT_VERSION}\n")

# The shipped files, relative to the install folder. The zip, the installer, the
# uninstaller and the tests all follow this one list.
set(PACKAGE_FILES Lumora.scr README.txt libmpg123-COPYING.txt libheif-COPYING.txt libde265-COPYING.txt
  Drowsel/Drowsel.scr)
foreach(n RANGE 1 9)
  list(APPEND PACKAGE_FILES Drowsel/${n}.jpg)
endforeach()
set(staged_files)
foreach(file ${PACKAGE_FILES})
  list(APPEND staged_files ${PACKAGE_STAGE}/${file})
endforeach()

# Each program: its debug information (<program>.debug, split off by its build, see win32/)
# into debug/, then a copy stripped of its symbols too, whose debug link names that file (a
# debugger given the debug folder finds it by that name).
function(stage_program target staged)
  get_filename_component(name ${staged} NAME)
  set(debug_file ${PACKAGE_DEBUG_DIR}/${name}.debug)
  add_custom_command(OUTPUT ${PACKAGE_STAGE}/${staged} ${debug_file}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}>.debug ${debug_file}
    COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE:${target}> ${PACKAGE_STAGE}/${staged}
    DEPENDS ${target}
    COMMENT "Staging ${name}, stripped; its debug information in installer/debug"
    VERBATIM)
endfunction()
stage_program(Lumora Lumora.scr)
stage_program(Drowsel Drowsel/Drowsel.scr)

set(staged_pictures)
foreach(picture ${DROWSEL_PICTURES})
  get_filename_component(name ${picture} NAME)
  list(APPEND staged_pictures ${PACKAGE_STAGE}/Drowsel/${name})
endforeach()
add_custom_command(OUTPUT ${staged_pictures}
  COMMAND ${CMAKE_COMMAND} -E copy ${DROWSEL_PICTURES} ${PACKAGE_STAGE}/Drowsel
  DEPENDS ${DROWSEL_PICTURES}
  VERBATIM)

# README.txt, in Windows line ends, with the licence.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE LICENSE_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${PACKAGE_STAGE}/README.txt @ONLY NEWLINE_STYLE CRLF)
# libmpg123's own terms (the LGPL 2.1 with its preamble), from its source as Debian ships it.
get_property(mpg123_copying GLOBAL PROPERTY MPG123_COPYING)
file(READ ${mpg123_copying} mpg123_terms)
file(CONFIGURE OUTPUT ${PACKAGE_STAGE}/libmpg123-COPYING.txt CONTENT "${mpg123_terms}" @ONLY NEWLINE_STYLE CRLF)
# libheif's and libde265's (the LGPL 3 with the GPL 3), the same way.
foreach(library heif de265)
  string(TOUPPER ${library} key)
  get_property(copying GLOBAL PROPERTY ${key}_COPYING)
  file(READ ${copying} terms)
  file(CONFIGURE OUTPUT ${PACKAGE_STAGE}/lib${library}-COPYING.txt CONTENT "${terms}" @ONLY NEWLINE_STYLE CRLF)
endforeach()

# The installer's file list, written from PACKAGE_FILES: what to install, and what the
# uninstaller removes (files, then the folders they were in, only when empty).
set(install_lines)
set(uninstall_lines)
set(folders)
set(last_out_dir)
foreach(file ${PACKAGE_FILES})
  get_filename_component(folder ${file} DIRECTORY)
  string(REPLACE "/" "\\" windows_file ${file})
  set(out_dir "$INSTDIR")
  if(folder)
    string(REPLACE "/" "\\" windows_folder ${folder})
    set(out_dir "$INSTDIR\\${windows_folder}")
    list(APPEND folders ${windows_folder})
  endif()
  if(NOT out_dir STREQUAL last_out_dir)
    string(APPEND install_lines "  SetOutPath \"${out_dir}\"\n")
    set(last_out_dir "${out_dir}")
  endif()
  string(APPEND install_lines "  File \"${PACKAGE_STAGE}/${file}\"\n")
  string(APPEND uninstall_lines "  Delete \"$INSTDIR\\${windows_file}\"\n")
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder ${folders})
  string(APPEND uninstall_lines "  RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
file(CONFIGURE OUTPUT ${PACKAGE_DIR}/files.nsh CONTENT
"; Written by installer/installer.cmake from its list of shipped files.
!macro InstallFiles
${install_lines}!macroend
!macro UninstallFiles
${uninstall_lines}!macroend
")

add_custom_command(OUTPUT ${PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PACKAGE_ZIP}
  COMMAND ${ZIP_PROGRAM} -q -X -D ${PACKAGE_ZIP} ${PACKAGE_FILES}
  WORKING_DIRECTORY ${PACKAGE_STAGE}
  DEPENDS ${staged_files}
  COMMENT "Packing Lumora-${PROJECT_VERSION}-win64.zip"
  VERBATIM)

add_custom_command(OUTPUT ${PACKAGE_SETUP}
  COMMAND ${MAKENSIS} -V2 -WX -NOCD
          -DVERSION=${PROJECT_VERSION}
          -DVERSION_NUMBERS=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0
          -DFILES_NSH=${PACKAGE_DIR}/files.nsh
          -DICON=${LUMORA_ICON}
          -DSIDE_BITMAP=${INSTALLER_SIDE_BITMAP}
          -DOUTFILE=${PACKAGE_SETUP}
          ${CMAKE_CURRENT_LIST_DIR}/lumora.nsi
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lumora.nsi ${PACKAGE_DIR}/files.nsh ${staged_files}
          ${LUMORA_ICON} ${INSTALLER_SIDE_BITMAP}
  COMMENT "Building Lumora-${PROJECT_VERSION}-setup.exe"
  VERBATIM)

add_custom_target(packages ALL DEPENDS ${PACKAGE_ZIP} ${PACKAGE_SETUP})
add_dependencies(packages program_art)
