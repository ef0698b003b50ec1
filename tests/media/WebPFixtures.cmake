# WebP fixtures of the native tests, written by libwebp's own tools (Debian's `webp`
# package: cwebp, img2webp, webpmux) from pictures ImageMagick generates, each with dwebp's
# decode of it, or of an animation's first frame, as the reference (a PAM file of the same
# name in a directory beside them). The test finds them through WEBP_FIXTURE_DIR,
# WEBP_LARGE_FIXTURE and WEBP_NOISE_FIXTURE; the fuzz target of the WebP decoder takes the
# WebPs of the first as its seeds (the target webp_fixtures names their directory in
# SEED_DIRECTORY).
find_program(CONVERT_PROGRAM convert REQUIRED)
find_program(CWEBP_PROGRAM cwebp REQUIRED)
find_program(DWEBP_PROGRAM dwebp REQUIRED)
find_program(IMG2WEBP_PROGRAM img2webp REQUIRED)
find_program(WEBPMUX_PROGRAM webpmux REQUIRED)

set(webp_fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/fixtures/webp)
set(webp_work_dir ${CMAKE_CURRENT_BINARY_DIR}/fixtures/webp-sources)
file(MAKE_DIRECTORY ${webp_fixture_dir} ${webp_fixture_dir}-decoded ${webp_work_dir})

# The pictures, as PNGs for the tools: a cloudy one of many colours (67 pixels wide, odd
# for the chroma planes), the same with alpha rising from corner to corner, a small piece
# of it and a picture of one colour.
set(sources cloudy translucent piece flat)
set(cloudy_picture -size 67x45 -seed 7 plasma:fractal)
set(translucent_picture ${cloudy_picture} -alpha set -channel A -fx "(i+j)/(w+h-2)" +channel)
set(piece_picture ${cloudy_picture} -crop 30x20+10+10 +repage)
set(flat_picture -size 64x48 "xc:#3C8AD2")
foreach(source IN LISTS sources)
  add_custom_command(OUTPUT ${webp_work_dir}/${source}.png
    COMMAND ${CONVERT_PROGRAM} ${${source}_picture} ${webp_work_dir}/${source}.png
    VERBATIM)
endforeach()
set(webp_work_files)
foreach(source IN LISTS sources)
  list(APPEND webp_work_files ${webp_work_dir}/${source}.png)
endforeach()
# webpmux takes WebP frames: the two of the offset animation.
add_custom_command(OUTPUT ${webp_work_dir}/piece.webp ${webp_work_dir}/backdrop.webp
  COMMAND ${CWEBP_PROGRAM} -quiet -lossless piece.png -o piece.webp
  COMMAND ${CWEBP_PROGRAM} -quiet -lossless -resize 80 60 flat.png -o backdrop.webp
  WORKING_DIRECTORY ${webp_work_dir}
  DEPENDS ${webp_work_dir}/piece.png ${webp_work_dir}/flat.png
  VERBATIM)
list(APPEND webp_work_files ${webp_work_dir}/piece.webp ${webp_work_dir}/backdrop.webp)

# name, its size, then the command that writes it from the sources (OUT is the file).
# Besides its decode at full size, each but the offset animation has dwebp's decodes at a
# half and a third of its size, rounded up (as dwebp -scale makes them, through libwebp's
# own scaler): name-2.pam and name-3.pam.
set(webp_fixtures
  "lossy 67 45 ${CWEBP_PROGRAM} -quiet -q 80 cloudy.png -o OUT"
  "lossless 67 45 ${CWEBP_PROGRAM} -quiet -lossless cloudy.png -o OUT"
  "lossy-alpha 67 45 ${CWEBP_PROGRAM} -quiet -q 80 -alpha_q 100 translucent.png -o OUT"
  "lossless-alpha 67 45 ${CWEBP_PROGRAM} -quiet -lossless -exact translucent.png -o OUT"
  "flat 64 48 ${CWEBP_PROGRAM} -quiet -lossless flat.png -o OUT"
  # Two frames of the whole canvas, the second one transparent in part.
  "animated 67 45 ${IMG2WEBP_PROGRAM} -loop 0 -lossy cloudy.png -d 100 translucent.png -o OUT"
  # A first frame of 30x20 at (20, 10) on a canvas of 80x60 that only the second covers.
  "animated-offset 80 60 ${WEBPMUX_PROGRAM} -frame piece.webp +100+20+10 -frame backdrop.webp +100+0+0 -loop 0 -o OUT")

set(webp_fixture_files)
foreach(fixture IN LISTS webp_fixtures)
  separate_arguments(fixture)
  list(POP_FRONT fixture name width height)
  set(webp ${webp_fixture_dir}/${name}.webp)
  set(decoded ${webp_fixture_dir}-decoded/${name})
  string(REPLACE "OUT" ${webp} command "${fixture}")
  # What dwebp decodes: the file, or an animation's first frame alone, as webpmux takes it
  # out.
  set(still ${webp})
  set(frame_out)
  if(name MATCHES "^animated")
    set(still ${webp_work_dir}/${name}-frame1.webp)
    set(frame_out COMMAND ${WEBPMUX_PROGRAM} -get frame 1 ${webp} -o ${still})
  endif()
  set(references ${decoded}.pam)
  set(reference_commands COMMAND ${DWEBP_PROGRAM} -quiet ${still} -pam -o ${decoded}.pam)
  if(NOT name STREQUAL "animated-offset")
    foreach(divisor 2 3)
      math(EXPR scaled_width "(${width} + ${divisor} - 1) / ${divisor}")
      math(EXPR scaled_height "(${height} + ${divisor} - 1) / ${divisor}")
      list(APPEND references ${decoded}-${divisor}.pam)
      list(APPEND reference_commands
        COMMAND ${DWEBP_PROGRAM} -quiet ${still} -scale ${scaled_width} ${scaled_height} -pam -o ${decoded}-${divisor}.pam)
    endforeach()
  endif()
  add_custom_command(OUTPUT ${webp} ${references}
    COMMAND ${command}
    ${frame_out}
    ${reference_commands}
    WORKING_DIRECTORY ${webp_work_dir}
    DEPENDS ${webp_work_files}
    COMMENT "Writing WebP fixture ${name}.webp"
    VERBATIM)
  list(APPEND webp_fixture_files ${webp} ${references})
endforeach()

# 16M pixels of one colour, lossless, in a few hundred bytes: apart from the others, as no
# seed of the fuzz target (it takes a second of the fuzzer's time each).
set(webp_large_fixture ${CMAKE_CURRENT_BINARY_DIR}/fixtures/webp-flat-large.webp)
add_custom_command(OUTPUT ${webp_large_fixture}
  COMMAND ${CWEBP_PROGRAM} -quiet -lossless -resize 4096 4096 flat.png -o ${webp_large_fixture}
  WORKING_DIRECTORY ${webp_work_dir}
  DEPENDS ${webp_work_dir}/flat.png
  COMMENT "Writing WebP fixture webp-flat-large.webp"
  VERBATIM)
list(APPEND webp_fixture_files ${webp_large_fixture})

# Random pixels, lossless: over 1 MB, which the decoder reads in more than one piece. Apart
# from the others too, being larger than any input the fuzz target takes.
set(webp_noise_fixture ${CMAKE_CURRENT_BINARY_DIR}/fixtures/webp-noise.webp)
add_custom_command(OUTPUT ${webp_noise_fixture}
  COMMAND ${CONVERT_PROGRAM} -size 1500x1000 -seed 11 xc: +noise Random noise.png
  COMMAND ${CWEBP_PROGRAM} -quiet -lossless noise.png -o ${webp_noise_fixture}
  WORKING_DIRECTORY ${webp_work_dir}
  COMMENT "Writing WebP fixture webp-noise.webp"
  VERBATIM)
list(APPEND webp_fixture_files ${webp_noise_fixture})
add_custom_target(webp_fixtures DEPENDS ${webp_fixture_files})
set_target_properties(webp_fixtures PROPERTIES SEED_DIRECTORY ${webp_fixture_dir})
