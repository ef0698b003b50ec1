# giflib for the Windows build: Debian's own source package (debian-source.cmake), its
# library sources compiled static here, since upstream builds with a plain Makefile
# aimed at shared libraries. The programs get the decoder alone, small (`giflib`); the
# tests also get the encoder, to write their fixtures (`giflib_encoder`).

# Run as a script (cmake -DNM=... -DLIBRARY=... -P this file) it checks that the built
# decoder library holds the calls the programs make and none of the encoder.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
  if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "giflib: cannot read ${LIBRARY}")
  endif()
  foreach(call DGifOpen DGifGetRecordType DGifGetImageDesc DGifGetLine DGifGetExtension
               DGifGetExtensionNext DGifExtensionToGCB DGifCloseFile)
    if(NOT symbols MATCHES " T ${call}\n")
      message(FATAL_ERROR "giflib: ${LIBRARY} does not define ${call}")
    endif()
  endforeach()
  if(symbols MATCHES " T EGif")
    message(FATAL_ERROR "giflib: the encoder is in the decoder library ${LIBRARY}")
  endif()
  return()
endif()

set(GIFLIB_VERSION 5.2.1)
include(${CMAKE_CURRENT_LIST_DIR}/debian-source.cmake)
debian_source(giflib ${GIFLIB_VERSION} gif_lib.h gif_source)

# The header must say the version that was asked for.
file(STRINGS ${gif_source}/gif_lib.h gif_version REGEX "^#define GIFLIB_(MAJOR|MINOR|RELEASE) ")
string(REGEX REPLACE "[^0-9;]" "" gif_version "${gif_version}")
string(REPLACE ";" "." gif_version "${gif_version}")
if(NOT gif_version STREQUAL GIFLIB_VERSION)
  message(FATAL_ERROR "giflib: ${gif_source} holds version '${gif_version}', not ${GIFLIB_VERSION}")
endif()

# Third-party code: its own warnings are not ours to read. Small rather than fast: the
# programs decode one GIF image now and then, and the size of what ships counts.
set(gif_options -Os -ffunction-sections -fdata-sections -w)

# What the decoder alone needs: record reading and LZW, colour maps, reallocarray.
add_library(giflib STATIC
  ${gif_source}/dgif_lib.c ${gif_source}/gifalloc.c ${gif_source}/openbsd-reallocarray.c)
target_compile_options(giflib PRIVATE ${gif_options})
target_include_directories(giflib SYSTEM PUBLIC ${gif_source})
find_program(GIF_NM NAMES ${CMAKE_NM} x86_64-w64-mingw32-nm REQUIRED)
add_custom_command(TARGET giflib POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DNM=${GIF_NM} -DLIBRARY=$<TARGET_FILE:giflib> -P ${CMAKE_CURRENT_LIST_FILE}
  VERBATIM)

add_library(giflib_encoder STATIC ${gif_source}/egif_lib.c ${gif_source}/gif_hash.c)
target_compile_options(giflib_encoder PRIVATE ${gif_options})
target_link_libraries(giflib_encoder PUBLIC giflib)
