# libmpg123: Debian's own `mpg123` source package, built static with its own configure and
# offered as the imported target `libmpg123`. Built lean, since the shipped program has a
# size limit: layer III (MP3) only, the generic decoder (a song takes a small fraction of
# one core without SIMD), 16-bit output only, its resampler (NtoM: the player plays every
# song at one rate); no tag parsing (the player skips tags), no streams, output modules or
# console messages. The same configuration in every build; only the compiler and its flags
# differ.
include(${CMAKE_CURRENT_LIST_DIR}/ThirdParty.cmake)

set(MPG123_VERSION 1.31.2)
debian_source(mpg123 ${MPG123_VERSION} configure mpg123_source)

# The library's terms, shipped beside the programs that link it (installer/installer.cmake).
set_property(GLOBAL PROPERTY MPG123_COPYING ${mpg123_source}/COPYING)

set(mpg123_options
  --enable-static --disable-shared
  --with-cpu=generic_fpu --disable-modules --with-audio=dummy --disable-network
  --disable-layer1 --disable-layer2 --disable-32bit --disable-real
  --disable-id3v2 --disable-icy --disable-downsample
  --disable-feeder --disable-messages --disable-feature_report)
if(CMAKE_CROSSCOMPILING)
  list(APPEND mpg123_options --host=x86_64-w64-mingw32)
endif()

# Our CFLAGS come after libmpg123's own. Small for Windows: a song still takes 0.19% of one
# core under Wine.
third_party_c_flags(mpg123_cflags -Os -fno-unroll-all-loops -fno-inline-functions)
# Only the decoding library is built (its Makefile target), not the programs beside it.
third_party_make(mpg123_make -s src/libmpg123/libmpg123.la)
third_party_external(mpg123
  SOURCE_DIR ${mpg123_source}
  # The objects go with each configure: make alone would keep those built with other flags.
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -E rm -rf <BINARY_DIR>/src
    COMMAND <SOURCE_DIR>/configure --quiet --enable-silent-rules --prefix=<INSTALL_DIR>
    CC=${CMAKE_C_COMPILER} "CFLAGS=${mpg123_cflags}" ${mpg123_options}
  BUILD_COMMAND ${mpg123_make}
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory <INSTALL_DIR>/lib <INSTALL_DIR>/include
    COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/src/libmpg123/.libs/libmpg123.a <INSTALL_DIR>/lib/
    COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/src/libmpg123/mpg123.h
      <SOURCE_DIR>/src/libmpg123/fmt123.h <INSTALL_DIR>/include/)

# The layer III decoder, the synthesis filters (at the song's own rate and the resampler's)
# and the frame-by-frame API the player calls; for Windows with the 64-bit file offsets it
# uses. The builds differ there: libmpg123's long and off_t have 32 bits on Windows and 64
# natively, so a song's frame count past ULONG_MAX / 4 / 1152 frames and sample positions
# past 2^31 are taken natively only. The decoder uses no count outside both
# (media/Mp3Decoder.cpp), and tests that both builds use the same (tests/support/SongLengths.h).
if(WIN32)
  set(mpg123_calls mpg123_decode_frame_64 mpg123_open_handle_64 mpg123_framelength_64)
  set(mpg123_link shlwapi)
else()
  set(mpg123_calls mpg123_decode_frame mpg123_open_handle mpg123_framelength)
  set(mpg123_link m)
endif()
third_party_imported(libmpg123 mpg123 lib/libmpg123.a
  DEFINES INT123_do_layer3 INT123_synth_1to1 INT123_synth_ntom ${mpg123_calls}
  LINK ${mpg123_link})
