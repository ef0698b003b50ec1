# libheif: Debian 13's source package (its grid pictures decode tile by tile, which
# Debian 12's 1.15 cannot: it decodes a whole picture at once), built static by its own
# CMake with libde265 (HEIC) and dav1d (AVIF) built in as its only codecs: no encoder, no
# plugin loading, no tools, no colour-conversion helper library. Offered as the imported
# target `libheif`, which reads the container (boxes, items, grids, transformations,
# alpha, Exif) and hands back each tile's decoded planes.
include(${CMAKE_CURRENT_LIST_DIR}/ThirdParty.cmake)

set(HEIF_VERSION 1.23.7)
debian_source(libheif ${HEIF_VERSION} libheif/api/libheif/heif.h heif_source TRIXIE)

# The decoders do the work for every pixel; the container code is small but runs once.
if(WIN32)
  # Static: no symbol of it is exported from the programs. Without jump tables, which keep
  # functions the program never calls (see the top-level CMakeLists.txt).
  third_party_cmake_args(heif_args -Os -fno-jump-tables -DLIBHEIF_STATIC_BUILD -DLIBDE265_STATIC_BUILD)
else()
  third_party_cmake_args(heif_args)
endif()
third_party_make(heif_make CMAKE heif)
set(heif_codecs -DWITH_LIBDE265=ON -DWITH_LIBDE265_PLUGIN=OFF -DWITH_DAV1D=ON -DWITH_DAV1D_PLUGIN=OFF
  -DLIBDE265_INCLUDE_DIR=${LIBDE265_INCLUDE_DIR} -DLIBDE265_LIBRARY=${LIBDE265_LIBRARY}
  -DDAV1D_INCLUDE_DIR=${CMAKE_BINARY_DIR}/third_party/dav1d-install/include
  -DDAV1D_LIBRARY=${CMAKE_BINARY_DIR}/third_party/dav1d-install/lib/libdav1d.a)
foreach(codec X265 KVAZAAR UVG266 VVDEC VVENC X264 OpenH264_DECODER AOM_DECODER AOM_ENCODER SvtEnc RAV1E
              JPEG_DECODER JPEG_ENCODER OpenJPEG_ENCODER OpenJPEG_DECODER FFMPEG_DECODER OPENJPH_ENCODER)
  list(APPEND heif_codecs -DWITH_${codec}=OFF)
endforeach()
third_party_external(heif
  SOURCE_DIR ${heif_source}
  CMAKE_ARGS ${heif_args} ${heif_codecs}
    -DBUILD_SHARED_LIBS=OFF
    -DENABLE_PLUGIN_LOADING=OFF
    -DWITH_UNCOMPRESSED_CODEC=OFF -DWITH_WEBCODECS=OFF -DWITH_HEADER_COMPRESSION=OFF
    -DWITH_LIBSHARPYUV=OFF -DWITH_EXAMPLES=OFF -DWITH_EXAMPLE_HEIF_THUMB=OFF -DWITH_EXAMPLE_HEIF_VIEW=OFF
    -DWITH_GDK_PIXBUF=OFF -DBUILD_TESTING=OFF -DBUILD_DOCUMENTATION=OFF -DWITH_FUZZERS=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
  BUILD_COMMAND ${heif_make}
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory <INSTALL_DIR>/lib <INSTALL_DIR>/include/libheif
    COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libheif/libheif.a <INSTALL_DIR>/lib/
    COMMAND ${CMAKE_COMMAND} -E copy_directory <SOURCE_DIR>/libheif/api/libheif <INSTALL_DIR>/include/libheif
    COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libheif/heif_version.h <INSTALL_DIR>/include/libheif/)
add_dependencies(heif_build de265_build dav1d_build)

# The tile decode, and the two codecs built in.
third_party_imported(libheif heif lib/libheif.a
  DEFINES heif_context_read_from_reader heif_image_handle_decode_image_tile
  LINK libde265 dav1d $<$<NOT:$<BOOL:${WIN32}>>:Threads::Threads>)
set_property(TARGET libheif APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LIBHEIF_STATIC_BUILD)
# Its terms (the LGPL 3 and the GPL 3 it builds on), shipped beside the programs.
set_property(GLOBAL PROPERTY HEIF_COPYING ${heif_source}/COPYING)
