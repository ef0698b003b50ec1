# What the recipes of the C libraries (cmake/<Library>.cmake) share: the flags of this
# build's toolchain, the ExternalProject steps of a library that has a build system of its
# own, and a check of the symbols a built library defines. Every library is built the same
# way natively (tests, fuzzers) and for Windows (what ships); only these flags differ.

# Run as a script (cmake -DNM=... -DLIBRARY=... -DDEFINES=a,b -DABSENT=regex -P this file)
# it checks that the library defines every symbol of DEFINES and none that matches ABSENT,
# as a function of its own or one local to its file (a SIMD routine reached by a pointer).
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
  if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "cannot read the symbols of ${LIBRARY} with ${NM}")
  endif()
  string(REPLACE "," ";" DEFINES "${DEFINES}")
  foreach(symbol IN LISTS DEFINES)
    if(NOT symbols MATCHES " [Tt] ${symbol}\n")
      message(FATAL_ERROR "${LIBRARY} does not define ${symbol}")
    endif()
  endforeach()
  if(ABSENT AND symbols MATCHES " [Tt] (${ABSENT})")
    message(FATAL_ERROR "${LIBRARY} defines ${CMAKE_MATCH_1}, which it must not hold")
  endif()
  return()
endif()

include_guard(GLOBAL)
include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)

# Stops the configure unless <header> says <version>: the values of <macros>, joined by dots
# (quotes dropped), must make it.
function(third_party_expect_version header version)
  set(found "")
  foreach(macro IN LISTS ARGN)
    file(STRINGS ${header} line REGEX "^#define ${macro} ")
    string(REGEX REPLACE "^#define ${macro} +\"?([^\" ]*)\"?.*" "\\1" value "${line}")
    list(APPEND found "${value}")
  endforeach()
  list(JOIN found "." found)
  if(NOT found STREQUAL version)
    message(FATAL_ERROR "${header} says version '${found}', not ${version}")
  endif()
endfunction()

# Sets <out_var> to the C flags of a library in this build, as a list.
# For Windows: <windows_flags> (the recipe's optimisation: small for what is seldom run, fast
# for what every pixel passes through), a section per function and datum, so the programs'
# --gc-sections leaves out what they never reach, and the system C library's stdio (mingw's
# own adds some 35 KB for a library's one sscanf). Natively: -O2 -g1, line tables only, enough for
# the sanitizers' reports (full debug info made libheif alone 300 MB, and every test and fuzz
# binary that links it as large, several gigabytes of build in all). Both without asserts,
# as the library ships. A library compiled here gets the build's instrumentation from
# add_compile_options; third_party_external adds it for the others.
function(third_party_flags out_var)
  if(WIN32)
    set(flags ${ARGN} -ffunction-sections -fdata-sections -D__USE_MINGW_ANSI_STDIO=0)
  else()
    set(flags -O2 -g1)
  endif()
  set(${out_var} ${flags} -DNDEBUG PARENT_SCOPE)
endfunction()

# Compiles <target>, a library built here from its own sources, with the flags above and
# without its warnings (third-party code: they are not ours to read).
function(third_party_compile_options target)
  third_party_flags(flags ${ARGN})
  target_compile_options(${target} PRIVATE ${flags} -w)
endfunction()

# The C flags of a library with a build system of its own, as one string: those above and
# the build's instrumentation (LUMORA_INSTRUMENT_FLAGS).
function(third_party_c_flags out_var)
  third_party_flags(flags ${ARGN})
  list(JOIN flags " " flags)
  list(JOIN LUMORA_INSTRUMENT_FLAGS " " instrument)
  string(STRIP "${flags} ${instrument}" flags)
  set(${out_var} "${flags}" PARENT_SCOPE)
endfunction()

# Sets <out_var> to the arguments that configure a CMake-built library for this build's
# toolchain and flags (<windows_flags> as for third_party_flags), installed into <INSTALL_DIR>.
function(third_party_cmake_args out_var)
  third_party_c_flags(flags ${ARGN})
  if(CMAKE_TOOLCHAIN_FILE)
    # A relative toolchain file names one in the build tree or else the source tree, as for
    # CMake itself; the library's build runs elsewhere.
    set(toolchain_file ${CMAKE_TOOLCHAIN_FILE})
    if(NOT IS_ABSOLUTE ${toolchain_file})
      if(EXISTS ${CMAKE_BINARY_DIR}/${toolchain_file})
        set(toolchain_file ${CMAKE_BINARY_DIR}/${toolchain_file})
      else()
        set(toolchain_file ${CMAKE_SOURCE_DIR}/${toolchain_file})
      endif()
    endif()
    set(toolchain -DCMAKE_TOOLCHAIN_FILE=${toolchain_file})
  else()
    set(toolchain -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
  endif()
  set(${out_var} ${toolchain}
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_C_FLAGS=${flags}"
    "-DCMAKE_CXX_FLAGS=${flags}"
    # The optimisation is the recipe's, in the flags above.
    -DCMAKE_C_FLAGS_RELEASE=
    -DCMAKE_CXX_FLAGS_RELEASE=
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_INSTALL_LIBDIR:PATH=lib
    -DCMAKE_INSTALL_INCLUDEDIR:PATH=include
    PARENT_SCOPE)
endfunction()

# Sets <out_var> to a command that builds <targets> in a library's build directory with this
# build's parallelism: under a Makefile generator a sub-make of the build's own make (sharing
# its jobs); otherwise cmake --build for a library built by CMake (CMAKE), or make on every
# core for one with a Makefile of its own.
function(third_party_make out_var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CMAKE" "" "")
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(command "$(MAKE)" ${arg_UNPARSED_ARGUMENTS})
  elseif(arg_CMAKE)
    set(command ${CMAKE_COMMAND} --build . --target ${arg_UNPARSED_ARGUMENTS})
  else()
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    set(command make -j${cores} ${arg_UNPARSED_ARGUMENTS})
  endif()
  set(${out_var} ${command} PARENT_SCOPE)
endfunction()

# Builds a library with its own build system: ExternalProject <name>_build, in
# third_party/<name>-build of this build directory (its steps' stamps in third_party/<name>),
# installed into third_party/<name>-install.
# The remaining arguments are ExternalProject_Add's (SOURCE_DIR, CMAKE_ARGS or the commands).
function(third_party_external name)
  ExternalProject_Add(${name}_build
    PREFIX ${CMAKE_BINARY_DIR}/third_party/${name}
    BINARY_DIR ${CMAKE_BINARY_DIR}/third_party/${name}-build
    INSTALL_DIR ${CMAKE_BINARY_DIR}/third_party/${name}-install
    ${ARGN})
endfunction()

# Offers <file> (under the install directory) of third_party_external <name> as the imported
# static library <target>, with the installed headers. Options:
#   LINK <libraries>...   what a program that links it needs besides
#   DEFINES <symbols>...  checked with nm after each install (see the top of this file)
#   ABSENT <regex>        symbols that must not be defined
function(third_party_imported target name file)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "ABSENT" "LINK;DEFINES")
  set(install ${CMAKE_BINARY_DIR}/third_party/${name}-install)
  set(library ${install}/${file})
  third_party_check_command(check ${library} DEFINES ${arg_DEFINES} ABSENT "${arg_ABSENT}")
  ExternalProject_Add_Step(${name}_build check_${target}
    COMMAND ${check}
    DEPENDEES install
    BYPRODUCTS ${library})
  # The include directory must exist when the imported target is declared.
  file(MAKE_DIRECTORY ${install}/include)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${library}
    INTERFACE_INCLUDE_DIRECTORIES ${install}/include
    INTERFACE_LINK_LIBRARIES "${arg_LINK}")
  add_dependencies(${target} ${name}_build)
endfunction()

# Checks <target>, a library built here, with nm after each build (DEFINES, ABSENT as above).
function(third_party_check target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ABSENT" "DEFINES")
  third_party_check_command(check $<TARGET_FILE:${target}> DEFINES ${arg_DEFINES} ABSENT "${arg_ABSENT}")
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${check} VERBATIM)
endfunction()

# Sets <out_var> to the command that checks the symbols of <library> with this toolchain's nm.
function(third_party_check_command out_var library)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "ABSENT" "DEFINES")
  if(NOT CMAKE_NM)
    message(FATAL_ERROR "no nm for this toolchain: the C libraries cannot be checked")
  endif()
  list(JOIN arg_DEFINES "," defines)
  set(${out_var} ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=${library}
    -DDEFINES=${defines} -DABSENT=${arg_ABSENT} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    PARENT_SCOPE)
endfunction()
