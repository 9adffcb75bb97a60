# titleimport_sub_build(NAME FOLDER OWN_FOLDER CMAKE_ARGS ... [BUILD_COMMAND ...]): this project
# built again for another system, as a step of this build. OWN_FOLDER is a folder of this build,
# where it builds no tests. FOLDER may name another build of this project instead, one that has
# them already (CI's, just built and tested): it keeps its tests and only what changed is built
# again. A FOLDER that holds no build yet is not made from here: the sub-build goes into
# OWN_FOLDER, so a build works alone from a clean folder. NAME_FOLDER is set to the folder used.
include_guard(GLOBAL)
include(ExternalProject)

function(titleimport_sub_build name folder own_folder)
  cmake_parse_arguments(PARSE_ARGV 3 sub "" "" "CMAKE_ARGS;BUILD_COMMAND")
  set(args ${sub_CMAKE_ARGS})
  cmake_path(COMPARE "${folder}" EQUAL "${own_folder}" own)
  if(NOT own AND NOT EXISTS ${folder}/CMakeCache.txt)
    message(STATUS "${folder} holds no build yet: ${name} is built in ${own_folder}")
    set(folder ${own_folder})
    set(own TRUE)
  endif()
  set(${name}_FOLDER ${folder} PARENT_SCOPE)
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
