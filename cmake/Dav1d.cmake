# dav1d: Debian's own source package, its AV1 decoder library built static by its own
# Meson build (no tools, no tests, no log messages), 8-bit and 10/12-bit pictures, with its
# SSSE3 and AVX2 assembly (nasm) but not its AVX-512 (cmake/Dav1dPatch.cmake), offered as
# the imported target `dav1d`, which the HEIF decoder calls for AVIF's coded pictures.
include(${CMAKE_CURRENT_LIST_DIR}/ThirdParty.cmake)

set(DAV1D_VERSION 1.0.0)
debian_source(dav1d ${DAV1D_VERSION} include/dav1d/dav1d.h dav1d_source PATCH ${CMAKE_CURRENT_LIST_DIR}/Dav1dPatch.cmake)

if(NOT WIN32)
  find_package(Threads REQUIRED)
endif()
find_program(MESON_PROGRAM meson REQUIRED)
find_program(NINJA_PROGRAM ninja REQUIRED)

# Fast: every pixel of an AVIF passes through it.
# Meson takes them as arrays of quoted strings. dav1d sets its own stdio choice on Windows.
third_party_c_flags(dav1d_flags -O2)
separate_arguments(dav1d_flags)
list(REMOVE_ITEM dav1d_flags -D__USE_MINGW_ANSI_STDIO=0)
# Its large tables are zeros until it fills them: in data sections mingw's compiler puts
# them among the initialised data, 330 KB of zeros in the program's file.
list(REMOVE_ITEM dav1d_flags -fdata-sections)
function(meson_array out_var)
  set(quoted "")
  foreach(item IN LISTS ARGN)
    list(APPEND quoted "'${item}'")
  endforeach()
  list(JOIN quoted ", " quoted)
  set(${out_var} "[${quoted}]" PARENT_SCOPE)
endfunction()
meson_array(dav1d_c_args ${dav1d_flags})
meson_array(dav1d_link_args ${LUMORA_INSTRUMENT_FLAGS})
set(dav1d_machine ${CMAKE_BINARY_DIR}/third_party/dav1d-machine.ini)
if(WIN32)
  string(REGEX REPLACE "gcc(-posix)?$" "" mingw_prefix ${CMAKE_C_COMPILER})
  file(WRITE ${dav1d_machine} "[binaries]
c = '${CMAKE_C_COMPILER}'
ar = '${CMAKE_AR}'
strip = '${mingw_prefix}strip'
windres = '${CMAKE_RC_COMPILER}'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
")
  set(dav1d_machine_option --cross-file ${dav1d_machine})
else()
  file(WRITE ${dav1d_machine} "[binaries]
c = '${CMAKE_C_COMPILER}'
ar = '${CMAKE_AR}'
")
  set(dav1d_machine_option --native-file ${dav1d_machine})
endif()
# Ninja runs as many jobs as the build is given (it cannot share make's).
set(dav1d_jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
if(NOT dav1d_jobs)
  cmake_host_system_information(RESULT dav1d_jobs QUERY NUMBER_OF_LOGICAL_CORES)
endif()
third_party_external(dav1d
  SOURCE_DIR ${dav1d_source}
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -E rm -rf <BINARY_DIR>/meson
    COMMAND ${MESON_PROGRAM} setup <BINARY_DIR>/meson <SOURCE_DIR> ${dav1d_machine_option}
      --prefix <INSTALL_DIR> --libdir lib --default-library static --buildtype plain
      "-Dc_args=${dav1d_c_args}" "-Dc_link_args=${dav1d_link_args}"
      -Db_ndebug=true -Dbitdepths=8,16 -Denable_asm=true -Denable_tools=false -Denable_tests=false
      -Denable_examples=false -Denable_docs=false -Dlogging=false -Dxxhash_muxer=disabled
  BUILD_COMMAND ${NINJA_PROGRAM} -C <BINARY_DIR>/meson -j ${dav1d_jobs} src/libdav1d.a
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory <INSTALL_DIR>/lib <INSTALL_DIR>/include/dav1d
    COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/meson/src/libdav1d.a <INSTALL_DIR>/lib/
    COMMAND ${CMAKE_COMMAND} -E copy <SOURCE_DIR>/include/dav1d/common.h <SOURCE_DIR>/include/dav1d/data.h
      <SOURCE_DIR>/include/dav1d/dav1d.h <SOURCE_DIR>/include/dav1d/headers.h <SOURCE_DIR>/include/dav1d/picture.h
      <BINARY_DIR>/meson/include/dav1d/version.h <INSTALL_DIR>/include/dav1d/)

# Its entry points, and assembly of both depths (SSSE3, AVX2) proves the SIMD code is in;
# none of the AVX-512 routines of either depth is.
third_party_imported(dav1d dav1d lib/libdav1d.a
  DEFINES dav1d_open dav1d_send_data dav1d_get_picture dav1d_ipred_dc_8bpc_avx2 dav1d_ipred_dc_16bpc_avx2
    dav1d_ipred_dc_8bpc_ssse3
  ABSENT "dav1d_[a-z0-9_]*_(8|16)bpc_avx512icl"
  LINK $<$<NOT:$<BOOL:${WIN32}>>:Threads::Threads> $<$<NOT:$<BOOL:${WIN32}>>:m> ${CMAKE_DL_LIBS})
