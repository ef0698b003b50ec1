# libspng: Debian's own source package, its one source file compiled static here against
# our zlib (cmake/Zlib.cmake), as the target `libspng`. With its SSE2 filter code (the
# default on x86-64), in every build.
include(${CMAKE_CURRENT_LIST_DIR}/ThirdParty.cmake)

set(SPNG_VERSION 0.7.3)
debian_source(libspng ${SPNG_VERSION} spng/spng.h spng_source)
third_party_expect_version(${spng_source}/spng/spng.h ${SPNG_VERSION}
  SPNG_VERSION_MAJOR SPNG_VERSION_MINOR SPNG_VERSION_PATCH)

add_library(libspng STATIC ${spng_source}/spng/spng.c)
set_target_properties(libspng PROPERTIES OUTPUT_NAME spng)
# Fast: every row of a PNG passes through its filters.
third_party_compile_options(libspng -O2)
target_compile_definitions(libspng PUBLIC SPNG_STATIC)
target_include_directories(libspng SYSTEM PUBLIC ${spng_source}/spng)
target_link_libraries(libspng PUBLIC zlib $<$<NOT:$<BOOL:${WIN32}>>:m>)
# The calls the PNG decoder makes to read a picture row by row (media/PngDecoder.cpp).
third_party_check(libspng DEFINES spng_ctx_new spng_set_png_stream spng_decode_image
                                  spng_get_row_info spng_decode_scanline spng_ctx_free)
