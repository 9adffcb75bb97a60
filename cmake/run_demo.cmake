# Runs the tool in a fresh folder on a copy of the example and says what it wrote. EMULATOR,
# when given, runs a cross-built tool.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
file(COPY "${EXAMPLE}" DESTINATION "${FOLDER}")
execute_process(COMMAND ${EMULATOR} "${TOOL}" WORKING_DIRECTORY "${FOLDER}" RESULT_VARIABLE status
                INPUT_FILE /dev/null)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "titleimport ended with status ${status}")
endif()
set(archive "${FOLDER}/ZORIDAZ.CMP")
file(SIZE "${archive}" archive_size)
# The BMHD's width and height, big-endian, at file offsets 68 and 70.
file(READ "${archive}" size_hex OFFSET 68 LIMIT 4 HEX)
string(SUBSTRING "${size_hex}" 0 4 width_hex)
string(SUBSTRING "${size_hex}" 4 4 height_hex)
math(EXPR width "0x${width_hex}")
math(EXPR height "0x${height_hex}")
message(STATUS "Wrote ${archive}: ${archive_size} bytes, one entry TITLESCR.LBM holding a "
               "${width} x ${height} picture in 4 bit planes")
