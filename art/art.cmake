# The project's own art, made at build time, and the programs' resources that carry it:
# - each program's icon, drawn in SVG here, rendered at several sizes into one .ico;
# - the picture beside the installer's first and last pages;
# - Drowsel's nine pictures, drawn by DrowselPictures.cpp (built for this machine) as PPM
#   and turned into JPEG;
# - resources.h for the resource scripts: the icons and the project's VERSION.
# Included by the top-level CMakeLists.txt once the programs are declared (win32/);
# everything lands in ${ART_DIR}, and the variables set here name it for the installer.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)
# ImageMagick's own convert, by its full path: another program of that name may come first.
find_program(IMAGEMAGICK_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
# The picture generator runs during the build, so it is built for this machine, not Windows.
find_program(HOST_CXX NAMES g++ c++ REQUIRED)

set(ART_SOURCE ${PROJECT_SOURCE_DIR}/art)
set(ART_DIR ${CMAKE_BINARY_DIR}/art)
file(MAKE_DIRECTORY ${ART_DIR})

# Icons: small sizes as bitmaps (what every version of the shell reads), 48 px and up as
# PNG, which keeps the file small.
set(icon_bitmap_sizes 16 24 32)
set(icon_png_sizes 48 64 256)
function(add_icon name output)
  set(svg ${ART_SOURCE}/${name}.svg)
  set(commands)
  set(icotool_arguments)
  foreach(size ${icon_bitmap_sizes} ${icon_png_sizes})
    set(png ${ART_DIR}/${name}-${size}.png)
    list(APPEND commands COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg})
    if(size IN_LIST icon_png_sizes)
      list(APPEND icotool_arguments --raw=${png})
    else()
      list(APPEND icotool_arguments ${png})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${output}
    ${commands}
    COMMAND ${ICOTOOL} --create --output=${output} ${icotool_arguments}
    DEPENDS ${svg}
    COMMENT "Drawing ${name}.ico"
    VERBATIM)
endfunction()

set(LUMORA_ICON ${ART_DIR}/lumora.ico)
set(DROWSEL_ICON ${ART_DIR}/drowsel.ico)
add_icon(lumora-icon ${LUMORA_ICON})
add_icon(drowsel-icon ${DROWSEL_ICON})

# The installer's side picture, as the 24-bit bitmap its pages take.
set(INSTALLER_SIDE_BITMAP ${ART_DIR}/installer-side.bmp)
add_custom_command(OUTPUT ${INSTALLER_SIDE_BITMAP}
  COMMAND ${RSVG_CONVERT} -o ${ART_DIR}/installer-side.png ${ART_SOURCE}/installer-side.svg
  COMMAND ${IMAGEMAGICK_CONVERT} ${ART_DIR}/installer-side.png -background black -flatten
          -type TrueColor BMP3:${INSTALLER_SIDE_BITMAP}
  DEPENDS ${ART_SOURCE}/installer-side.svg
  COMMENT "Drawing the installer's side picture"
  VERBATIM)

# Drowsel's pictures 1.jpg to 9.jpg, in a folder of their own.
set(DROWSEL_PICTURE_DIR ${ART_DIR}/drowsel)
set(drowsel_generator ${ART_DIR}/drowsel_pictures)
set(DROWSEL_PICTURES)
set(jpeg_commands)
foreach(n RANGE 1 9)
  list(APPEND DROWSEL_PICTURES ${DROWSEL_PICTURE_DIR}/${n}.jpg)
  list(APPEND jpeg_commands
    COMMAND ${IMAGEMAGICK_CONVERT} ${ART_DIR}/ppm/${n}.ppm -quality 90 ${DROWSEL_PICTURE_DIR}/${n}.jpg)
endforeach()
add_custom_command(OUTPUT ${drowsel_generator}
  COMMAND ${HOST_CXX} -std=c++17 -O2 -o ${drowsel_generator} ${ART_SOURCE}/DrowselPictures.cpp
  DEPENDS ${ART_SOURCE}/DrowselPictures.cpp
  COMMENT "Building the generator of Drowsel's pictures"
  VERBATIM)
add_custom_command(OUTPUT ${DROWSEL_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ART_DIR}/ppm ${DROWSEL_PICTURE_DIR}
  COMMAND ${drowsel_generator} ${ART_DIR}/ppm
  ${jpeg_commands}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ART_DIR}/ppm
  DEPENDS ${drowsel_generator}
  COMMENT "Drawing Drowsel's nine pictures"
  VERBATIM)

add_custom_target(program_art ALL
  DEPENDS ${LUMORA_ICON} ${DROWSEL_ICON} ${INSTALLER_SIDE_BITMAP} ${DROWSEL_PICTURES})

# The resource scripts include resources.h and embed the icons: recompile them when either
# changes.
configure_file(${PROJECT_SOURCE_DIR}/win32/programs/Resources.h.in ${ART_DIR}/resources.h @ONLY)
foreach(program Lumora Drowsel)
  target_include_directories(${program} PRIVATE ${ART_DIR})
  add_dependencies(${program} program_art)
endforeach()
set_source_files_properties(${PROJECT_SOURCE_DIR}/win32/programs/Lumora.rc TARGET_DIRECTORY Lumora
  PROPERTIES OBJECT_DEPENDS "${ART_DIR}/resources.h;${LUMORA_ICON}")
set_source_files_properties(${PROJECT_SOURCE_DIR}/win32/programs/Drowsel.rc TARGET_DIRECTORY Drowsel
  PROPERTIES OBJECT_DEPENDS "${ART_DIR}/resources.h;${DROWSEL_ICON}")
