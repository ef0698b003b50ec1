# PNG fixtures of the native tests, written by ImageMagick from pictures it generates, in
# every colour type and bit depth, each plain and interlaced, with ImageMagick's own decode
# of it (a PAM file of 16-bit samples, of the same name in a directory beside them) as the
# reference: the test rounds it to 8 bits, where ImageMagick's -depth 8 is a step off at
# times. The
# files carry no gamma or colour chunks, which ImageMagick would apply when it reads them;
# the test's own files try those. The test finds them through PNG_FIXTURE_DIR; the fuzz
# target of the PNG decoder takes the PNGs as its seeds (the target png_fixtures names
# their directory in SEED_DIRECTORY).
find_program(CONVERT_PROGRAM convert REQUIRED)

set(png_fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/fixtures/png)
file(MAKE_DIRECTORY ${png_fixture_dir} ${png_fixture_dir}-decoded)

# The pictures: a cloudy one of many colours, the same with alpha rising from corner to
# corner, and with alpha in four steps (few enough colours for a palette). 67 pixels wide,
# so that rows of every bit depth end inside a byte.
set(cloudy -size 67x45 -seed 7 plasma:fractal)
set(translucent ${cloudy} -alpha set -channel A -fx "(i+j)/(w+h-2)" +channel)
set(stepped ${translucent} -channel A -fx "round(u*4)/4" +channel)

# name, then the picture and ImageMagick's options (the colour type and the bit depth
# asked for; the test checks the header holds them). A palette with transparency comes of
# PaletteAlpha alone: asked for colour type 3 as well, ImageMagick drops the tRNS chunk.
set(png_fixtures
  "grey1 cloudy -colorspace gray -threshold 50% -depth 1 -define png:color-type=0 -define png:bit-depth=1"
  "grey2 cloudy -colorspace gray -depth 2 -define png:color-type=0 -define png:bit-depth=2"
  "grey4 cloudy -colorspace gray -depth 4 -define png:color-type=0 -define png:bit-depth=4"
  "grey8 cloudy -colorspace gray -depth 8 -define png:color-type=0 -define png:bit-depth=8"
  "grey16 cloudy -colorspace gray -depth 16 -define png:color-type=0 -define png:bit-depth=16"
  "rgb8 cloudy -depth 8 -define png:color-type=2 -define png:bit-depth=8"
  "rgb16 cloudy -depth 16 -define png:color-type=2 -define png:bit-depth=16"
  "palette4 cloudy -colors 16 -define png:color-type=3 -define png:bit-depth=4"
  "palette8 cloudy -colors 200 -define png:color-type=3 -define png:bit-depth=8"
  "palette8-trns stepped -colors 60 -type PaletteAlpha -define png:bit-depth=8"
  "grey-alpha8 translucent -colorspace gray -depth 8 -define png:color-type=4 -define png:bit-depth=8"
  "grey-alpha16 translucent -colorspace gray -depth 16 -define png:color-type=4 -define png:bit-depth=16"
  "rgba8 translucent -depth 8 -define png:color-type=6 -define png:bit-depth=8"
  "rgba16 translucent -depth 16 -define png:color-type=6 -define png:bit-depth=16")
set(png_plain_chunks -define png:exclude-chunk=gAMA,cHRM,sRGB,iCCP,bKGD,pHYs,tIME,tEXt,zTXt,iTXt,vpAg)

set(png_fixture_files)
foreach(fixture IN LISTS png_fixtures)
  separate_arguments(fixture)
  list(POP_FRONT fixture name picture)
  foreach(interlace none PNG)
    set(file ${name})
    if(interlace STREQUAL PNG)
      set(file ${name}-interlaced)
    endif()
    set(png ${png_fixture_dir}/${file}.png)
    set(pam ${png_fixture_dir}-decoded/${file}.pam)
    add_custom_command(OUTPUT ${png} ${pam}
      COMMAND ${CONVERT_PROGRAM} ${${picture}} ${fixture} -interlace ${interlace} ${png_plain_chunks} PNG:${png}
      COMMAND ${CONVERT_PROGRAM} ${png} -depth 16 pam:${pam}
      COMMENT "Writing PNG fixture ${file}.png"
      VERBATIM)
    list(APPEND png_fixture_files ${png} ${pam})
  endforeach()
endforeach()
add_custom_target(png_fixtures DEPENDS ${png_fixture_files})
set_target_properties(png_fixtures PROPERTIES SEED_DIRECTORY ${png_fixture_dir})
