# libwebp: Debian's own source package, built static by its own CMake, decoder only: the
# decoding library (`libwebp`: still pictures, incremental decoding, its own scaler) and the
# container reader (`libwebpdemux`), which finds the frames of an animated file (the decoding
# library refuses those whole). With its SSE2 and SSE4.1 code, without threads (a decode runs
# on the thread that asks for it), in every build.
include(${CMAKE_CURRENT_LIST_DIR}/ThirdParty.cmake)

set(WEBP_VERSION 1.2.4)
debian_source(libwebp ${WEBP_VERSION} src/webp/decode.h webp_source)

# Fast: every pixel of a WebP passes through it.
third_party_cmake_args(webp_args -O2)
# Only the two libraries are built. The container reader is declared to need the whole
# library (encoder included); optimising its dependencies builds it from its own sources.
third_party_make(webp_make CMAKE webpdecoder webpdemux)
third_party_external(webp
  SOURCE_DIR ${webp_source}
  CMAKE_ARGS ${webp_args}
    -DCMAKE_OPTIMIZE_DEPENDENCIES=ON
    -DWEBP_ENABLE_SIMD=ON
    -DWEBP_USE_THREAD=OFF
    -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF
    -DWEBP_BUILD_EXTRAS=OFF
  BUILD_COMMAND ${webp_make}
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory <INSTALL_DIR>/lib <INSTALL_DIR>/include/webp
    COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libwebpdecoder.a <BINARY_DIR>/libwebpdemux.a
      <INSTALL_DIR>/lib/
    COMMAND ${CMAKE_COMMAND} -E copy <SOURCE_DIR>/src/webp/decode.h <SOURCE_DIR>/src/webp/demux.h
      <SOURCE_DIR>/src/webp/mux_types.h <SOURCE_DIR>/src/webp/types.h <INSTALL_DIR>/include/webp/)

# The incremental decoder, and SIMD code (SSE2, SSE4.1) of the decoder's transforms.
third_party_imported(libwebp webp lib/libwebpdecoder.a
  DEFINES WebPIDecode WebPIAppend WebPDecode Transform_SSE2 HE16_SSE41)
third_party_imported(libwebpdemux webp lib/libwebpdemux.a
  DEFINES WebPDemuxInternal WebPDemuxGetFrame
  LINK libwebp)
