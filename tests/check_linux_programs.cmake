cmake_minimum_required(VERSION 3.25)
# Fails unless each program in PROGRAMS starts on any x86-64 Linux of the last ten years: either
# it is static (no program interpreter, no shared library needed), or every versioned symbol it
# needs from the C library is from glibc 2.17 (2012) or older. READELF reads the programs.
set(newest_major 2)
set(newest_minor 17)
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND "${READELF}" --program-headers --dynamic --version-info --wide
                          "${program}"
                  OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} cannot read ${program}")
  endif()
  if(NOT dump MATCHES "Program Headers")
    message(FATAL_ERROR "${READELF} found no program headers in ${program}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dump}")
  if(NOT dump MATCHES "program interpreter" AND NOT needed)
    message(STATUS "${program} is static: it needs no C library of the system")
    continue()
  endif()
  string(REGEX MATCHALL "GLIBC_[0-9]+\\.[0-9]+" versions "${dump}")
  list(REMOVE_DUPLICATES versions)
  foreach(version IN LISTS versions)
    string(REGEX MATCH "([0-9]+)\\.([0-9]+)" numbers "${version}")
    if(CMAKE_MATCH_1 GREATER newest_major OR
       (CMAKE_MATCH_1 EQUAL newest_major AND CMAKE_MATCH_2 GREATER newest_minor))
      message(FATAL_ERROR "${program} needs ${version}, newer than glibc "
                          "${newest_major}.${newest_minor}: it would not start on older systems")
    endif()
  endforeach()
  message(STATUS "${program} needs ${needed}, symbols of ${versions}")
endforeach()
