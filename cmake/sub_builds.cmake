# titleimport_sub_build(NAME FOLDER OWN_FOLDER CMAKE_ARGS ... [BUILD_COMMAND ...]): this project
# built again in FOLDER for another system, as a step of this build. In its own folder it builds
# no tests; a folder named from outside is another build of this project that has them already
# (CI's), so it keeps its tests and only what changed is built again.
include_guard(GLOBAL)
include(ExternalProject)

function(titleimport_sub_build name folder own_folder)
  cmake_parse_arguments(PARSE_ARGV 3 sub "" "" "CMAKE_ARGS;BUILD_COMMAND")
  set(args ${sub_CMAKE_ARGS})
  cmake_path(COMPARE "${folder}" EQUAL "${own_folder}" own)
  if(own)
    list(APPEND args -DTITLEIMPORT_TESTS=OFF)
  endif()
  set(build)
  if(sub_BUILD_COMMAND)
    set(build BUILD_COMMAND ${sub_BUILD_COMMAND})
  endif()
  ExternalProject_Add(${name}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${folder}
    CMAKE_ARGS ${args}
    ${build}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
endfunction()
