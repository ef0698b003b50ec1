# libde265: Debian's own source package, its HEVC decoder compiled static here (the
# encoder, the tools and the encoder's picture helpers are left out), as the target
# `libde265`, which libheif decodes HEIC through. With its SSE4.1 code, in every build;
# its worker threads are not started (libheif's tiles are decoded side by side instead).
include(${CMAKE_CURRENT_LIST_DIR}/ThirdParty.cmake)

set(DE265_VERSION 1.0.11)
debian_source(libde265 ${DE265_VERSION} libde265/de265.h de265_source)

# The header the library's own build writes from its template.
set(NUMERIC_VERSION 0x01001100)
set(PACKAGE_VERSION ${DE265_VERSION})
set(de265_generated ${CMAKE_BINARY_DIR}/third_party/libde265-generated)
configure_file(${de265_source}/libde265/de265-version.h.in ${de265_generated}/libde265/de265-version.h @ONLY)
# Its public header beside it, so that one directory holds what a user of the library includes.
configure_file(${de265_source}/libde265/de265.h ${de265_generated}/libde265/de265.h COPYONLY)
set(LIBDE265_INCLUDE_DIR ${de265_generated})
third_party_expect_version(${de265_generated}/libde265/de265-version.h ${DE265_VERSION} LIBDE265_VERSION)

set(de265_files alloc_pool bitstream cabac configparam contextmodel de265 deblock decctx dpb
  fallback-dct fallback-motion fallback image intrapred md5 motion nal-parser nal pps refpic sao
  scan sei slice sps threads transform util visualize vps vui)
list(TRANSFORM de265_files PREPEND ${de265_source}/libde265/)
list(TRANSFORM de265_files APPEND .cc)
set(de265_sse ${de265_source}/libde265/x86/sse-dct.cc ${de265_source}/libde265/x86/sse-motion.cc)
set_source_files_properties(${de265_sse} PROPERTIES COMPILE_OPTIONS -msse4.1)
add_library(libde265 STATIC ${de265_files} ${de265_source}/libde265/x86/sse.cc ${de265_sse}
  $<$<BOOL:${WIN32}>:${de265_source}/extra/win32cond.c>)
set_target_properties(libde265 PROPERTIES OUTPUT_NAME de265)
# Fast: every pixel of a HEIC passes through it.
third_party_compile_options(libde265 -O2)
target_compile_definitions(libde265 PUBLIC LIBDE265_STATIC_BUILD PRIVATE HAVE_SSE4_1
  $<$<NOT:$<BOOL:${WIN32}>>:HAVE_POSIX_MEMALIGN>)
target_include_directories(libde265 PRIVATE ${de265_source} ${de265_source}/libde265)
target_include_directories(libde265 SYSTEM PUBLIC ${de265_generated})
if(NOT WIN32)
  find_package(Threads REQUIRED)
  target_link_libraries(libde265 PUBLIC Threads::Threads)
endif()
third_party_check(libde265 DEFINES de265_new_decoder de265_push_data de265_decode de265_get_next_picture)
