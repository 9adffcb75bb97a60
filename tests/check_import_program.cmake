cmake_minimum_required(VERSION 3.25)
# Fails unless PROGRAM (titleimport, linked against shared libraries) needs none of the image
# libraries: the import decodes no pictures, so a link that names them is a link to the wrong
# floors. READELF reads its dynamic section.
execute_process(COMMAND "${READELF}" --dynamic --wide "${PROGRAM}"
                OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dump}")
if(NOT needed)
  message(FATAL_ERROR "${PROGRAM} needs no shared library at all: this check reads only a "
                      "dynamically linked titleimport")
endif()
foreach(line IN LISTS needed)
  if(line MATCHES "\\[(lib(png|jpeg|z)[^]]*)\\]")
    message(FATAL_ERROR "${PROGRAM} needs ${CMAKE_MATCH_1}, an image library it never uses")
  endif()
endforeach()
message(STATUS "${PROGRAM}: ${needed}")
