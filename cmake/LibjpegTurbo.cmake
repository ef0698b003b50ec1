# libjpeg-turbo: Debian's own source package, built static by its own CMake with its SIMD
# code (nasm) in every build, and offered as the imported target `libjpeg_turbo`. Its
# internal header jpegint.h is installed too: the decoder reads one field of it, whether
# a scan's Huffman decoder has run out of data.
include(${CMAKE_CURRENT_LIST_DIR}/ThirdParty.cmake)

set(JPEG_TURBO_VERSION 2.1.5)
debian_source(libjpeg-turbo ${JPEG_TURBO_VERSION} CMakeLists.txt jpeg_source)

# Fast: every pixel of a JPEG passes through it. Without jump tables, which would keep the
# encoder's colour conversions (their SIMD dispatch's switches share a section with the
# decoder's): 29 KB less in each program, the decode as fast (0.94 to 1.02 of before).
third_party_cmake_args(jpeg_args -O3 -fno-jump-tables)
# Only the static library is built (its CMake target), not the programs beside it.
third_party_make(jpeg_make CMAKE jpeg-static)
third_party_external(jpeg
  SOURCE_DIR ${jpeg_source}
  CMAKE_ARGS ${jpeg_args}
    -DENABLE_SHARED=OFF
    -DENABLE_STATIC=ON
    -DWITH_TURBOJPEG=OFF
    -DWITH_SIMD=ON
    -DREQUIRE_SIMD=ON
    -DCMAKE_ASM_NASM_COMPILER=nasm
  BUILD_COMMAND ${jpeg_make}
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory <INSTALL_DIR>/lib <INSTALL_DIR>/include
    COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libjpeg.a <INSTALL_DIR>/lib/
    COMMAND ${CMAKE_COMMAND} -E copy <SOURCE_DIR>/jpeglib.h <SOURCE_DIR>/jerror.h
      <SOURCE_DIR>/jmorecfg.h <SOURCE_DIR>/jpegint.h <BINARY_DIR>/jconfig.h <INSTALL_DIR>/include/)

# An entry point of the SIMD code proves it is in.
third_party_imported(libjpeg_turbo jpeg lib/libjpeg.a DEFINES jsimd_idct_islow_avx2)
