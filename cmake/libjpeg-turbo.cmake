# libjpeg-turbo for the Windows build: Debian's own source package, fetched once into a
# cache shared by every build directory (debian-source.cmake), then cross-built static
# with its SIMD code and offered as the imported target `libjpeg_turbo`.

# Run as a script (cmake -DNM=... -DLIBRARY=... -P this file) it checks that the SIMD
# code really is in the built library: its entry points are defined there.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
  if(NOT nm_result EQUAL 0 OR NOT symbols MATCHES " T jsimd_idct_islow_avx2\n")
    message(FATAL_ERROR "libjpeg-turbo was built without its SIMD code: ${LIBRARY}")
  endif()
  return()
endif()

include(ExternalProject)

set(JPEG_TURBO_VERSION 2.1.5)
include(${CMAKE_CURRENT_LIST_DIR}/debian-source.cmake)
debian_source(libjpeg-turbo ${JPEG_TURBO_VERSION} CMakeLists.txt jpeg_source)

set(jpeg_install ${CMAKE_BINARY_DIR}/third_party/jpeg-install)
set(jpeg_library ${jpeg_install}/lib/libjpeg.a)
find_program(JPEG_NM NAMES ${CMAKE_NM} x86_64-w64-mingw32-nm REQUIRED)

ExternalProject_Add(libjpeg_turbo_build
  SOURCE_DIR ${jpeg_source}
  BINARY_DIR ${CMAKE_BINARY_DIR}/third_party/jpeg-build
  INSTALL_DIR ${jpeg_install}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    # Functions in sections of their own, so a program's link can leave out the ones it never
    # reaches; and the system C library's stdio: the library reads one environment variable
    # with sscanf and prints nothing we show, while mingw's own stdio adds some 35 KB.
    "-DCMAKE_C_FLAGS=-ffunction-sections -fdata-sections -D__USE_MINGW_ANSI_STDIO=0"
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_INSTALL_LIBDIR:PATH=lib
    -DCMAKE_INSTALL_INCLUDEDIR:PATH=include
    -DENABLE_SHARED=OFF
    -DENABLE_STATIC=ON
    -DWITH_TURBOJPEG=OFF
    -DWITH_SIMD=ON
    -DREQUIRE_SIMD=ON
    -DCMAKE_ASM_NASM_COMPILER=nasm
  INSTALL_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target install
    COMMAND ${CMAKE_COMMAND} -DNM=${JPEG_NM} -DLIBRARY=${jpeg_library} -P ${CMAKE_CURRENT_LIST_FILE}
  BUILD_BYPRODUCTS ${jpeg_library}
)

# The include directory must exist when the imported target is declared.
file(MAKE_DIRECTORY ${jpeg_install}/include)
add_library(libjpeg_turbo STATIC IMPORTED GLOBAL)
set_target_properties(libjpeg_turbo PROPERTIES
  IMPORTED_LOCATION ${jpeg_library}
  INTERFACE_INCLUDE_DIRECTORIES ${jpeg_install}/include)
add_dependencies(libjpeg_turbo libjpeg_turbo_build)
