# The tiny fonts of known shapes that the text tests, the text benchmark's checks and
# the text fuzz target draw with, generated with fontTools (Debian: python3-fonttools)
# into ${ZELK_TEST_FONTS_DIR}.  zelk_use_test_fonts(target) makes a target wait for
# them and tells it the folder (ZELK_TEST_FONTS_DIR).
set(ZELK_TEST_FONTS_DIR ${PROJECT_BINARY_DIR}/test-fonts)
set(_zelk_font_script ${PROJECT_SOURCE_DIR}/tests/fonts/make_test_fonts.py)

# A Python 3 that has fontTools: the system's own first (a python3 earlier in PATH, such
# as a virtual environment, may lack it).
if(NOT ZELK_FONT_PYTHON)
  foreach(candidate /usr/bin/python3 python3)
    find_program(_zelk_python NAMES ${candidate} NO_CACHE)
    if(_zelk_python)
      execute_process(COMMAND ${_zelk_python} -c "import fontTools.fontBuilder, fontTools.feaLib"
                      RESULT_VARIABLE _zelk_fonttools OUTPUT_QUIET ERROR_QUIET)
      if(_zelk_fonttools EQUAL 0)
        set(ZELK_FONT_PYTHON ${_zelk_python} CACHE FILEPATH "Python 3 with fontTools (test fonts)")
        break()
      endif()
    endif()
    unset(_zelk_python)
  endforeach()
endif()
if(NOT ZELK_FONT_PYTHON)
  message(FATAL_ERROR "The text tests need Python 3 with fontTools (apt-get install python3-fonttools)")
endif()

set(_zelk_fonts zelk-test-mono.ttf zelk-test-gothic.ttf zelk-test-prop.ttf zelk-test-latin.ttf
                zelk-test-at.ttf zelk-test-cff.otf)
list(TRANSFORM _zelk_fonts PREPEND ${ZELK_TEST_FONTS_DIR}/)
add_custom_command(
  OUTPUT ${_zelk_fonts}
  COMMAND ${ZELK_FONT_PYTHON} ${_zelk_font_script} ${ZELK_TEST_FONTS_DIR}
  DEPENDS ${_zelk_font_script}
  COMMENT "Generating the test fonts")
add_custom_target(zelk_test_fonts DEPENDS ${_zelk_fonts})

function(zelk_use_test_fonts target)
  add_dependencies(${target} zelk_test_fonts)
  target_compile_definitions(${target} PRIVATE ZELK_TEST_FONTS_DIR="${ZELK_TEST_FONTS_DIR}")
endfunction()
