# libmpg123 for the Windows build: Debian's own `mpg123` source package, fetched once into
# a cache shared by every build directory (debian-source.cmake), then cross-built static with its own configure
# and offered as the imported target `libmpg123`. Built lean, since the shipped program
# has a size limit: layer III (MP3) only, the generic decoder (a song takes a small
# fraction of one core without SIMD), 16-bit output only, its resampler (NtoM: the player
# plays every song at one rate); no tag parsing (the player skips tags), no streams,
# output modules or console messages.

# Run as a script (cmake -DNM=... -DLIBRARY=... -P this file) it checks that the built
# library really holds the decoder: the layer III decoder, the synthesis filters (at the
# song's own rate and the resampler's) and the frame-by-frame API the player calls, with
# the 64-bit file offsets it uses.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
  foreach(symbol INT123_do_layer3 INT123_synth_1to1 INT123_synth_ntom mpg123_decode_frame_64 mpg123_open_handle_64)
    if(NOT nm_result EQUAL 0 OR NOT symbols MATCHES " T ${symbol}\n")
      message(FATAL_ERROR "libmpg123 was built without ${symbol}: ${LIBRARY}")
    endif()
  endforeach()
  return()
endif()

include(ExternalProject)

set(MPG123_VERSION 1.31.2)
include(${CMAKE_CURRENT_LIST_DIR}/debian-source.cmake)
debian_source(mpg123 ${MPG123_VERSION} configure mpg123_source)

# The library's terms, shipped beside the programs that link it (installer/installer.cmake).
set_property(GLOBAL PROPERTY MPG123_COPYING ${mpg123_source}/COPYING)

set(mpg123_build ${CMAKE_BINARY_DIR}/third_party/mpg123-build)
set(mpg123_install ${CMAKE_BINARY_DIR}/third_party/mpg123-install)
set(mpg123_library ${mpg123_install}/lib/libmpg123.a)
find_program(MPG123_NM NAMES ${CMAKE_NM} x86_64-w64-mingw32-nm REQUIRED)

# Only the decoding library is built (its Makefile target), not the programs beside it.
# Our CFLAGS come after libmpg123's own: optimised for size (a song still takes 0.19% of
# one core under Wine), a section per function, for a linker that drops unused ones, and
# the system C library's stdio (mingw's own adds some 35 KB for one sscanf).
ExternalProject_Add(libmpg123_build
  SOURCE_DIR ${mpg123_source}
  BINARY_DIR ${mpg123_build}
  INSTALL_DIR ${mpg123_install}
  # The objects go with each configure: make alone would keep those built with other flags.
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -E rm -rf <BINARY_DIR>/src
    COMMAND <SOURCE_DIR>/configure --quiet --enable-silent-rules
    --host=x86_64-w64-mingw32 --prefix=<INSTALL_DIR>
    CC=${CMAKE_C_COMPILER}
    "CFLAGS=-Os -fno-unroll-all-loops -fno-inline-functions -ffunction-sections -fdata-sections -D__USE_MINGW_ANSI_STDIO=0"
    --enable-static --disable-shared
    --with-cpu=generic_fpu --disable-modules --with-audio=dummy --disable-network
    --disable-layer1 --disable-layer2 --disable-32bit --disable-real
    --disable-id3v2 --disable-icy --disable-downsample
    --disable-feeder --disable-messages --disable-feature_report
  BUILD_COMMAND make -s -j8 src/libmpg123/libmpg123.la
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory <INSTALL_DIR>/lib <INSTALL_DIR>/include
    COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/src/libmpg123/.libs/libmpg123.a <INSTALL_DIR>/lib/
    COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/src/libmpg123/mpg123.h
      <SOURCE_DIR>/src/libmpg123/fmt123.h <INSTALL_DIR>/include/
    COMMAND ${CMAKE_COMMAND} -DNM=${MPG123_NM} -DLIBRARY=${mpg123_library} -P ${CMAKE_CURRENT_LIST_FILE}
  BUILD_BYPRODUCTS ${mpg123_library}
)

# The include directory must exist when the imported target is declared.
file(MAKE_DIRECTORY ${mpg123_install}/include)
add_library(libmpg123 STATIC IMPORTED GLOBAL)
set_target_properties(libmpg123 PROPERTIES
  IMPORTED_LOCATION ${mpg123_library}
  INTERFACE_INCLUDE_DIRECTORIES ${mpg123_install}/include
  INTERFACE_LINK_LIBRARIES shlwapi)
add_dependencies(libmpg123 libmpg123_build)
