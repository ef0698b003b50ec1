# libde265: Debian 13's source package (its 1.1 checks the bounds of damaged streams that
# Debian 12's 1.0.11 shifted past: the fuzzer found one in seconds), built static by its own
# CMake, the decoding library alone (no encoder, no tools), with its SSE4.1, AVX2 and
# AVX-512 code chosen at run time, in every build; offered as the imported target
# `libde265`, which libheif decodes HEIC through.
include(${CMAKE_CURRENT_LIST_DIR}/ThirdParty.cmake)

set(DE265_VERSION 1.1.3)
debian_source(libde265 ${DE265_VERSION} libde265/de265.h de265_source TRIXIE)

# Fast: every pixel of a HEIC passes through it.
third_party_cmake_args(de265_args -O2)
third_party_make(de265_make CMAKE de265)
third_party_external(de265
  SOURCE_DIR ${de265_source}
  CMAKE_ARGS ${de265_args}
    -DBUILD_SHARED_LIBS=OFF -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
    -DENABLE_SHERLOCK265=OFF -DWITH_FUZZERS=OFF -DENABLE_SIMD=ON
  BUILD_COMMAND ${de265_make}
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory <INSTALL_DIR>/lib <INSTALL_DIR>/include/libde265
    COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libde265/libde265.a <INSTALL_DIR>/lib/
    COMMAND ${CMAKE_COMMAND} -E copy <SOURCE_DIR>/libde265/de265.h <BINARY_DIR>/libde265/de265-version.h
      <INSTALL_DIR>/include/libde265/)
set(LIBDE265_INCLUDE_DIR ${CMAKE_BINARY_DIR}/third_party/de265-install/include)
set(LIBDE265_LIBRARY ${CMAKE_BINARY_DIR}/third_party/de265-install/lib/libde265.a)

if(NOT WIN32)
  find_package(Threads REQUIRED)
endif()
third_party_imported(libde265 de265 lib/libde265.a
  DEFINES de265_new_decoder de265_push_data de265_decode de265_get_next_picture
  LINK $<$<NOT:$<BOOL:${WIN32}>>:Threads::Threads>)
set_property(TARGET libde265 APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LIBDE265_STATIC_BUILD)
# Its terms (the LGPL 3 and the GPL 3 it builds on), shipped beside the programs.
set_property(GLOBAL PROPERTY DE265_COPYING ${de265_source}/COPYING)
