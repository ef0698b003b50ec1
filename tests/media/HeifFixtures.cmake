# HEIC and AVIF fixtures of the native tests, written by Debian's encoders (heif-enc of
# libheif-examples, avifenc of libavif-bin) from pictures ImageMagick generates: lossless
# ones (4:4:4, with the identity matrix where the encoder writes one, so every pixel comes
# back) at 8, 10 and 12 bits,
# with alpha, a grid, a rotation, a mirror, a crop, grey, a sequence; lossy ones in 4:2:0,
# full and limited range. The reference of a lossless one is its source picture, of a lossy
# one the encoder's own decoder's (heif-convert, avifdec repeating colour samples as Lumora
# does), each a PAM file of the same name
# in a directory beside them. The tiles of the grids are HEICs and AVIFs of their own, put
# together by the test (tests/support/HeifWriter). The test finds them through
# HEIF_FIXTURE_DIR; the fuzz targets of the HEIF decoder take them as their seeds (the
# targets heic_fixtures and avif_fixtures name their directories in SEED_DIRECTORY).
find_program(CONVERT_PROGRAM convert REQUIRED)
find_program(HEIF_ENC_PROGRAM heif-enc REQUIRED)
find_program(HEIF_CONVERT_PROGRAM heif-convert REQUIRED)
find_program(AVIFENC_PROGRAM avifenc REQUIRED)
find_program(AVIFDEC_PROGRAM avifdec REQUIRED)

set(colord_adobe_rgb /usr/share/color/icc/colord/AdobeRGB1998.icc)  # colord-data (scripts/setup)
set(heif_fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/fixtures/heif)
set(heic_fixture_dir ${heif_fixture_dir}/heic)
set(avif_fixture_dir ${heif_fixture_dir}/avif)
set(heif_work_dir ${heif_fixture_dir}/sources)
file(MAKE_DIRECTORY ${heic_fixture_dir} ${avif_fixture_dir} ${heif_fixture_dir}/decoded ${heif_work_dir}
  ${heif_fixture_dir}/tiles)

# The pictures: a cloudy one of many colours (67 x 45, odd for the chroma planes), the same
# with alpha rising from corner to corner, in grey, at 16 bits (heif-enc takes more than 8
# bits from such a PNG), a picture of one colour; for the grids one of 150 x 100 laid on
# 192 x 128 (3 x 2 tiles of 64), plain and with alpha, and one of 192 x 128 for avifenc,
# which splits a picture into its grid itself.
set(cloudy_picture -size 67x45 -seed 7 plasma:fractal -depth 8)
set(translucent_picture ${cloudy_picture} -alpha set -channel A -fx "(i+j)/(w+h-2)" +channel)
set(grey_picture ${cloudy_picture} -colorspace gray)
set(deep_picture ${cloudy_picture} -depth 16 -define png:bit-depth=16)
set(flat_picture -size 67x45 "xc:#3C8AD2" -depth 8)
set(grid_picture -size 150x100 -seed 9 plasma:fractal -depth 8)
set(gridalpha_picture ${grid_picture} -alpha set -channel A -fx "(i+2*j)/(w+2*h-3)" +channel)
set(agrid_picture -size 192x128 -seed 11 plasma:fractal -depth 8)
# The cloudy picture said to be in Adobe RGB (colord's profile, given to it unconverted),
# for heif-enc to carry as the HEIC's ICC profile.
set(adobe_picture ${cloudy_picture} -profile ${colord_adobe_rgb})
set(sources cloudy translucent grey deep flat grid gridalpha agrid adobe)
set(heif_sources)
set(heif_references)
foreach(source IN LISTS sources)
  add_custom_command(OUTPUT ${heif_work_dir}/${source}.png ${heif_fixture_dir}/decoded/${source}.pam
    COMMAND ${CONVERT_PROGRAM} ${${source}_picture} ${heif_work_dir}/${source}.png
    COMMAND ${CONVERT_PROGRAM} ${heif_work_dir}/${source}.png ${heif_fixture_dir}/decoded/${source}.pam
    VERBATIM)
  list(APPEND heif_sources ${heif_work_dir}/${source}.png)
  list(APPEND heif_references ${heif_fixture_dir}/decoded/${source}.pam)
endforeach()

# The tiles of the grids: 64 x 64 pieces of the grid pictures laid on 192 x 128, each a
# HEIC of 4:4:4 (grid-0.heic ... grid-5.heic, gridalpha-0.heic ...) and a lossless AVIF
# (grid-0.avif ...); and the alpha grid picture as one AVIF of its own size
# (gridalpha-whole.avif), whose alpha stands for a grid's as one picture.
set(heic_lossless "-L -p chroma=444 --matrix_coefficients=0")
separate_arguments(heic_lossless_args UNIX_COMMAND "${heic_lossless}")
set(heif_tiles)
foreach(source grid gridalpha)
  set(tile_outputs)
  set(tile_commands)
  foreach(i RANGE 5)
    list(APPEND tile_outputs ${heif_fixture_dir}/tiles/${source}-${i}.heic ${heif_fixture_dir}/tiles/${source}-${i}.avif)
    list(APPEND tile_commands COMMAND ${HEIF_ENC_PROGRAM} ${heic_lossless_args} ${source}-tile-${i}.png
      -o ${heif_fixture_dir}/tiles/${source}-${i}.heic
      COMMAND ${AVIFENC_PROGRAM} -l ${source}-tile-${i}.png ${heif_fixture_dir}/tiles/${source}-${i}.avif)
  endforeach()
  add_custom_command(OUTPUT ${tile_outputs}
    COMMAND ${CONVERT_PROGRAM} ${source}.png -background none -extent 192x128 -crop 64x64 +repage
      ${source}-tile-%d.png
    ${tile_commands}
    WORKING_DIRECTORY ${heif_work_dir}
    DEPENDS ${heif_work_dir}/${source}.png
    COMMENT "Writing the HEIC and AVIF tiles of ${source}"
    VERBATIM)
  list(APPEND heif_tiles ${tile_outputs})
endforeach()
add_custom_command(OUTPUT ${heif_fixture_dir}/tiles/gridalpha-whole.avif
  COMMAND ${AVIFENC_PROGRAM} -l gridalpha.png ${heif_fixture_dir}/tiles/gridalpha-whole.avif
  WORKING_DIRECTORY ${heif_work_dir}
  DEPENDS ${heif_work_dir}/gridalpha.png
  VERBATIM)
list(APPEND heif_tiles ${heif_fixture_dir}/tiles/gridalpha-whole.avif)

# directory, name, the reference (a source's name, or "decoded": the decoder's own), then
# the command that writes it (OUT is the file).
set(heif_fixtures
  # heif-enc writes 8 bits in 4:4:4 through BT.601 (it writes no matrix of its own): within
  # a step of the source, exactly as its decoder gives it back.
  "heic lossless decoded ${HEIF_ENC_PROGRAM} ${heic_lossless} cloudy.png -o OUT"
  "heic lossy decoded ${HEIF_ENC_PROGRAM} -q 80 cloudy.png -o OUT"
  "heic 10bit cloudy ${HEIF_ENC_PROGRAM} ${heic_lossless} -b 10 deep.png -o OUT"
  "heic 12bit cloudy ${HEIF_ENC_PROGRAM} ${heic_lossless} -b 12 deep.png -o OUT"
  "heic alpha translucent ${HEIF_ENC_PROGRAM} ${heic_lossless} translucent.png -o OUT"
  # Colours: an ICC profile (Adobe RGB) in a HEIC's and an AVIF's colour box, and Display
  # P3 by an AVIF's nclx codes (heif-enc writes none).
  "heic adobe-rgb cloudy ${HEIF_ENC_PROGRAM} ${heic_lossless} adobe.png -o OUT"
  "avif adobe-rgb cloudy ${AVIFENC_PROGRAM} -y 444 --min 0 --max 0 --icc ${colord_adobe_rgb} cloudy.png OUT"
  "avif display-p3 cloudy ${AVIFENC_PROGRAM} -y 444 --min 0 --max 0 --cicp 12/13/1 cloudy.png OUT"
  "avif lossless cloudy ${AVIFENC_PROGRAM} -l cloudy.png OUT"
  "avif lossy decoded ${AVIFENC_PROGRAM} --min 20 --max 20 -y 420 cloudy.png OUT"
  "avif limited decoded ${AVIFENC_PROGRAM} --min 20 --max 20 -y 420 -r limited cloudy.png OUT"
  "avif 10bit cloudy ${AVIFENC_PROGRAM} -l -d 10 cloudy.png OUT"
  "avif 12bit cloudy ${AVIFENC_PROGRAM} -l -d 12 cloudy.png OUT"
  "avif alpha translucent ${AVIFENC_PROGRAM} -l translucent.png OUT"
  "avif grey grey ${AVIFENC_PROGRAM} --min 0 --max 0 -y 400 grey.png OUT"
  "avif grid agrid ${AVIFENC_PROGRAM} -l -g 3x2 agrid.png OUT"
  "avif rotated cloudy ${AVIFENC_PROGRAM} -l --irot 1 cloudy.png OUT"
  "avif mirrored cloudy ${AVIFENC_PROGRAM} -l --imir 1 cloudy.png OUT"
  "avif cropped cloudy ${AVIFENC_PROGRAM} -l --crop 10,6,40,30 cloudy.png OUT"
  "avif sequence cloudy ${AVIFENC_PROGRAM} -l cloudy.png flat.png OUT")

set(heif_fixture_files ${heif_references} ${heif_tiles})
foreach(fixture IN LISTS heif_fixtures)
  separate_arguments(fixture)
  list(POP_FRONT fixture kind name reference)
  set(file ${heif_fixture_dir}/${kind}/${name}.${kind})
  string(REPLACE "OUT" ${file} command "${fixture}")
  set(outputs ${file})
  set(decode)
  if(reference STREQUAL "decoded")
    set(decoded ${heif_fixture_dir}/decoded/${kind}-${name})
    if(kind STREQUAL "heic")
      set(decode COMMAND ${HEIF_CONVERT_PROGRAM} ${file} ${decoded}.png)
    else()
      set(decode COMMAND ${AVIFDEC_PROGRAM} -u nearest ${file} ${decoded}.png)
    endif()
    list(APPEND decode COMMAND ${CONVERT_PROGRAM} ${decoded}.png ${decoded}.pam)
    list(APPEND outputs ${decoded}.pam)
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${command}
    ${decode}
    WORKING_DIRECTORY ${heif_work_dir}
    DEPENDS ${heif_sources}
    COMMENT "Writing ${kind} fixture ${name}.${kind}"
    VERBATIM)
  list(APPEND heif_fixture_files ${outputs})
endforeach()
add_custom_target(heif_fixtures DEPENDS ${heif_fixture_files})
# The fuzz targets' seeds: the files of one kind each.
add_custom_target(heic_fixtures DEPENDS heif_fixtures)
set_target_properties(heic_fixtures PROPERTIES SEED_DIRECTORY ${heic_fixture_dir})
add_custom_target(avif_fixtures DEPENDS heif_fixtures)
set_target_properties(avif_fixtures PROPERTIES SEED_DIRECTORY ${avif_fixture_dir})
