# The page: the worker's module from the same library as the programs, then one HTML file that
# holds the page, its style, its script, the worker and the module, so it opens from disk.
add_executable(titlekit_module src/web/web_module.cpp)
target_link_libraries(titlekit_module PRIVATE titleimport_core)
target_link_options(titlekit_module PRIVATE
  -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=createTitlekitModule -sENVIRONMENT=worker,node
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_web_run_titlekit,_web_run_titleimport,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,ccall)
set_target_properties(titlekit_module PROPERTIES SUFFIX .js)

set(TITLEKIT_PAGE ${CMAKE_BINARY_DIR}/titlekit.html)
set(page_parts web/index.html web/page.css web/page.js web/worker.js web/make_page.cmake)
list(TRANSFORM page_parts PREPEND ${CMAKE_SOURCE_DIR}/)
add_custom_command(OUTPUT ${TITLEKIT_PAGE}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/web
          -DMODULE=$<TARGET_FILE:titlekit_module> -DOUTPUT=${TITLEKIT_PAGE}
          -P ${CMAKE_SOURCE_DIR}/web/make_page.cmake
  DEPENDS titlekit_module ${page_parts}
  VERBATIM)
add_custom_target(titlekit_page ALL DEPENDS ${TITLEKIT_PAGE})
