# giflib: Debian's own source package, its library sources compiled static here, since
# upstream builds with a plain Makefile aimed at shared libraries. The programs get the
# decoder alone, small (`giflib`); the tests also get the encoder, to write their fixtures
# (`giflib_encoder`).
include(${CMAKE_CURRENT_LIST_DIR}/ThirdParty.cmake)

set(GIFLIB_VERSION 5.2.1)
debian_source(giflib ${GIFLIB_VERSION} gif_lib.h gif_source)

third_party_expect_version(${gif_source}/gif_lib.h ${GIFLIB_VERSION}
  GIFLIB_MAJOR GIFLIB_MINOR GIFLIB_RELEASE)

# What the decoder alone needs: record reading and LZW, colour maps, reallocarray. Small
# rather than fast: the programs decode one GIF image now and then.
add_library(giflib STATIC
  ${gif_source}/dgif_lib.c ${gif_source}/gifalloc.c ${gif_source}/openbsd-reallocarray.c)
third_party_compile_options(giflib -Os)
target_include_directories(giflib SYSTEM PUBLIC ${gif_source})
# The calls the programs make, and none of the encoder.
third_party_check(giflib
  DEFINES DGifOpen DGifGetRecordType DGifGetImageDesc DGifGetLine DGifGetExtension
          DGifGetExtensionNext DGifExtensionToGCB DGifCloseFile
  ABSENT "EGif[A-Za-z]*")

add_library(giflib_encoder STATIC ${gif_source}/egif_lib.c ${gif_source}/gif_hash.c)
third_party_compile_options(giflib_encoder -Os)
target_link_libraries(giflib_encoder PUBLIC giflib)
