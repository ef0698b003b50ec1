# Pictures whose dates exiftool writes (Debian's libimage-exiftool-perl), as a camera's or
# a photo program's software does: a JPEG, a PNG (an eXIf chunk) and a WebP (an EXIF
# chunk), each in both byte orders, for the date reader's test (DATE_FIXTURE_DIR) and as
# seeds of its fuzz target (date_fixtures names their directory in SEED_DIRECTORY).
find_program(CONVERT_PROGRAM convert REQUIRED)
find_program(CWEBP_PROGRAM cwebp REQUIRED)
find_program(EXIFTOOL_PROGRAM exiftool REQUIRED)

set(date_fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/fixtures/dates)
set(date_work_dir ${CMAKE_CURRENT_BINARY_DIR}/fixtures/dates-sources)
file(MAKE_DIRECTORY ${date_fixture_dir} ${date_work_dir})

add_custom_command(OUTPUT ${date_work_dir}/dated.jpg ${date_work_dir}/dated.png ${date_work_dir}/dated.webp
  COMMAND ${CONVERT_PROGRAM} -size 16x12 "xc:#C04020" dated.jpg
  COMMAND ${CONVERT_PROGRAM} -size 16x12 "xc:#C04020" dated.png
  COMMAND ${CWEBP_PROGRAM} -quiet dated.png -o dated.webp
  WORKING_DIRECTORY ${date_work_dir}
  VERBATIM)

set(date_fixture_files)
foreach(name dated.jpg dated.png dated.webp)
  foreach(order II MM)
    set(out ${date_fixture_dir}/${order}-${name})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy ${date_work_dir}/${name} ${out}
      COMMAND ${EXIFTOOL_PROGRAM} -q -q -overwrite_original -ExifByteOrder=${order}
              "-DateTimeOriginal=2021:05:17 07:45:30" "-OffsetTimeOriginal=+02:00"
              "-ModifyDate=2022:01:01 00:00:00" ${out}
      DEPENDS ${date_work_dir}/${name}
      VERBATIM)
    list(APPEND date_fixture_files ${out})
  endforeach()
endforeach()
add_custom_target(date_fixtures DEPENDS ${date_fixture_files})
set_target_properties(date_fixtures PROPERTIES SEED_DIRECTORY ${date_fixture_dir})
