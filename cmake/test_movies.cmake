# Small movies made at build time with the ffmpeg command, for the movie tests and the
# movie benchmark.  zelk_test_movie(TARGET NAME ARGS...) makes ${ZELK_MOVIE_DIR}/NAME
# with the ffmpeg arguments ARGS (inputs and codecs; the output path is added) and makes
# TARGET depend on it.
find_program(ZELK_FFMPEG ffmpeg REQUIRED)
set(ZELK_MOVIE_DIR ${PROJECT_BINARY_DIR}/movies)

function(zelk_test_movie target name)
  set(out ${ZELK_MOVIE_DIR}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZELK_MOVIE_DIR}
    COMMAND ${ZELK_FFMPEG} -nostdin -v error -y ${ARGN} ${out}
    COMMENT "Making the test movie ${name}" VERBATIM)
  string(MAKE_C_IDENTIFIER "${target}_${name}" id)
  add_custom_target(${id} DEPENDS ${out})
  add_dependencies(${target} ${id})
endfunction()
