# Little CMS (lcms2): Debian's own source package, its core library (MIT) compiled static
# here, as the target `lcms2`. Only src/: the plugins the source tree also holds (fast
# floating point, threaded transforms) are GPL and are never built.
include(${CMAKE_CURRENT_LIST_DIR}/ThirdParty.cmake)

set(LCMS2_VERSION 2.14)
debian_source(lcms2 ${LCMS2_VERSION} include/lcms2.h lcms2_source)
third_party_expect_version(${lcms2_source}/include/lcms2.h 2140 LCMS_VERSION)

file(GLOB lcms2_sources ${lcms2_source}/src/*.c)
add_library(lcms2 STATIC ${lcms2_sources})
# Fast: every pixel of a picture with a colour profile passes through its transforms.
third_party_compile_options(lcms2 -O2)
target_include_directories(lcms2 SYSTEM PUBLIC ${lcms2_source}/include)
# Its header declares arguments `register`, which C++17 has no more.
target_compile_definitions(lcms2 PUBLIC CMS_NO_REGISTER_KEYWORD)
find_package(Threads REQUIRED)
target_link_libraries(lcms2 PUBLIC Threads::Threads $<$<NOT:$<BOOL:${WIN32}>>:m>)
third_party_check(lcms2 DEFINES cmsOpenProfileFromMem cmsCreateTransform cmsDoTransform cmsCloseProfile
                                cmsCreate_sRGBProfile)
