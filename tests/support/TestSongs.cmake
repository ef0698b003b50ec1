# Short MP3 songs for the tests and the fuzz seeds, made by the build: sox synthesises a
# tone, lame encodes it.
find_program(SOX_PROGRAM sox REQUIRED)
find_program(LAME_PROGRAM lame REQUIRED)

# test_song(<mp3> <seconds> <hertz> <rate> <channels> [<lame option>...])
# The command that writes <mp3>: a sine of <hertz> for <seconds> at <rate> Hz on <channels>
# channels, encoded by lame with the options given.
function(test_song mp3 seconds hertz rate channels)
  get_filename_component(name ${mp3} NAME)
  add_custom_command(OUTPUT ${mp3}
    COMMAND ${SOX_PROGRAM} -q -n -r ${rate} -c ${channels} -b 16 ${mp3}.wav synth ${seconds} sine ${hertz} vol 0.5
    COMMAND ${LAME_PROGRAM} --quiet ${ARGN} ${mp3}.wav ${mp3}
    COMMAND ${CMAKE_COMMAND} -E remove ${mp3}.wav
    COMMENT "Encoding test song ${name}"
    VERBATIM)
endfunction()
