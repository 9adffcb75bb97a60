# Each folder of src/ is a floor: a library of its own, linked to the floors below it only. A
# floor's headers are reached through a folder of the build that holds nothing but a link to
# that floor's sources, so a source sees the headers of the floors it links and no others: an
# include that runs the wrong way does not build.
function(titleimport_floor_headers target folder)
  set(root ${PROJECT_BINARY_DIR}/floors/${folder})
  file(MAKE_DIRECTORY ${root})
  file(REMOVE ${root}/${folder})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# titleimport_floor(NAME <folder> SOURCES <file>... USES <floor>...): the floor's library,
# titleimport_<folder>, from the files of src/<folder>/.
function(titleimport_floor)
  cmake_parse_arguments(PARSE_ARGV 0 floor "" "NAME" "SOURCES;USES")
  set(target titleimport_${floor_NAME})
  add_library(${target} STATIC ${floor_SOURCES})
  titleimport_floor_headers(${target} ${floor_NAME})
  foreach(used IN LISTS floor_USES)
    target_link_libraries(${target} PUBLIC titleimport_${used})
  endforeach()
endfunction()
