# EMULATOR, when given, runs the generator (a cross-built program).
execute_process(COMMAND ${EMULATOR} "${GENERATOR}" "${FRESH}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed with status ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${COMMITTED}" "${FRESH}"
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "examples/TITLESCR.BMP differs from what make_title_picture draws")
endif()
