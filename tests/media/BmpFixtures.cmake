# BMP fixtures of the native tests, written by ImageMagick from pictures it generates, each
# with ImageMagick's own decode of it at full size (a PAM file of the same name in a
# directory beside them) as the reference. The test finds them through BMP_FIXTURE_DIR;
# the fuzz target of the BMP reader takes the BMPs as its seeds (the target bmp_fixtures
# names their directory in SEED_DIRECTORY).
find_program(CONVERT_PROGRAM convert REQUIRED)

set(bmp_fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/fixtures/bmp)
file(MAKE_DIRECTORY ${bmp_fixture_dir} ${bmp_fixture_dir}-decoded)

# The pictures: a cloudy one of many colours, the same with alpha rising from corner to
# corner, and horizontal bands of six flat colours (long runs for run-length coding). 67
# pixels wide, so that every bit count pads its rows.
set(cloudy -size 67x45 -seed 7 plasma:fractal)
set(translucent ${cloudy} -alpha set -channel A -fx "(i+j)/(w+h-2)" +channel)
set(banded -size 67x45 gradient:red-blue +dither -colors 6)

# name, then the picture and ImageMagick's options; the output format is the prefix.
set(bmp_fixtures
  "rgb24 cloudy BMP3"
  "rgb24-v5 cloudy BMP"
  "rgb24-core cloudy BMP2"
  "pal8 cloudy -colors 200 -type palette -compress none BMP3"
  "pal8-v5 cloudy -colors 200 -type palette -compress none BMP"
  "pal8-core cloudy -colors 200 -type palette -compress none BMP2"
  "gray8 cloudy -colorspace gray -type palette -compress none BMP3"
  "pal4 cloudy -colors 16 -type palette -compress none BMP3"
  "pal4-core cloudy -colors 16 -type palette -compress none BMP2"
  "pal1 cloudy -colors 2 -type palette -compress none BMP3"
  "pal1-core cloudy -colors 2 -type palette -compress none BMP2"
  "rle8 banded -type palette -compress RLE BMP3"
  "rle8-v5 banded -type palette -compress RLE BMP"
  "rle8-cloudy cloudy -colors 200 -type palette -compress RLE BMP3"
  "rgb565 cloudy -define bmp:subtype=RGB565 BMP"
  "rgb555 cloudy -define bmp:subtype=RGB555 BMP"
  "argb4444 translucent -define bmp:subtype=ARGB4444 BMP"
  "argb1555 translucent -define bmp:subtype=ARGB1555 BMP"
  "rgba32 translucent BMP"
  "rgbx32 translucent -define bmp3:alpha=true BMP3")

set(bmp_fixture_files)
foreach(fixture IN LISTS bmp_fixtures)
  separate_arguments(fixture)
  list(POP_FRONT fixture name picture)
  list(POP_BACK fixture format)
  set(bmp ${bmp_fixture_dir}/${name}.bmp)
  set(pam ${bmp_fixture_dir}-decoded/${name}.pam)
  add_custom_command(OUTPUT ${bmp} ${pam}
    COMMAND ${CONVERT_PROGRAM} ${${picture}} ${fixture} ${format}:${bmp}
    COMMAND ${CONVERT_PROGRAM} ${bmp} -depth 8 pam:${pam}
    COMMENT "Writing BMP fixture ${name}.bmp"
    VERBATIM)
  list(APPEND bmp_fixture_files ${bmp} ${pam})
endforeach()
add_custom_target(bmp_fixtures DEPENDS ${bmp_fixture_files})
set_target_properties(bmp_fixtures PROPERTIES SEED_DIRECTORY ${bmp_fixture_dir})
