# zlib: Debian's own source package, its library sources compiled static here (its own
# CMake build would rewrite zconf.h in the shared source tree), as the target `zlib`.
# Inflate, deflate and the checksums; not the gz* file functions, which read files by name.
include(${CMAKE_CURRENT_LIST_DIR}/ThirdParty.cmake)

set(ZLIB_VERSION 1.2.13)
# The revision of Debian's main archive: the security update after it (+deb12u1) mends
# minizip only, which is not built.
debian_source(zlib ${ZLIB_VERSION}.dfsg zlib.h zlib_source DEBIAN_VERSION 1:1.2.13.dfsg-1)
third_party_expect_version(${zlib_source}/zlib.h ${ZLIB_VERSION} ZLIB_VERSION)

add_library(zlib STATIC)
foreach(name adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil)
  target_sources(zlib PRIVATE ${zlib_source}/${name}.c)
endforeach()
# Fast: every byte of a PNG's pixels passes through inflate.
third_party_compile_options(zlib -O2)
target_include_directories(zlib SYSTEM PUBLIC ${zlib_source})
third_party_check(zlib DEFINES inflateInit2_ inflate inflateEnd crc32 adler32 ABSENT "gz[a-z]+")
