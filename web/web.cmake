# The page: the worker's module from the same library as the programs, then one HTML file that
# holds the page, its style, its script, the worker and the module, so it opens from disk.
add_executable(titlekit_module src/web/web_module.cpp)
target_link_libraries(titlekit_module PRIVATE titleimport_core titlekit::image_libraries)
target_link_options(titlekit_module PRIVATE
  -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=createTitlekitModule -sENVIRONMENT=worker,node
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_web_run_titlekit,_web_run_titleimport,_web_report_json,_web_defaults
  -sEXPORTED_RUNTIME_METHODS=FS,ccall)
set_target_properties(titlekit_module PROPERTIES SUFFIX .js)

set(TITLEKIT_PAGE ${CMAKE_BINARY_DIR}/titlekit.html)
set(page_parts web/index.html web/page.css web/words.js web/page.js web/worker.js web/make_page.cmake)
list(TRANSFORM page_parts PREPEND ${CMAKE_SOURCE_DIR}/)
add_custom_command(OUTPUT ${TITLEKIT_PAGE}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/web
          -DMODULE=$<TARGET_FILE:titlekit_module> -DOUTPUT=${TITLEKIT_PAGE}
          -P ${CMAKE_SOURCE_DIR}/web/make_page.cmake
  DEPENDS titlekit_module ${page_parts}
  VERBATIM)
add_custom_target(titlekit_page ALL DEPENDS ${TITLEKIT_PAGE})

# The page's tests compare its files with the programs' own: those are built here for this
# machine, with its own compiler, from the same sources.
if(TITLEIMPORT_TESTS)
  include(${CMAKE_SOURCE_DIR}/cmake/sub_builds.cmake)
  set(TITLEIMPORT_NATIVE_BUILD ${CMAKE_BINARY_DIR}/native
      CACHE PATH "Where the native programs the page is compared with are built")
  titleimport_sub_build(native_programs ${TITLEIMPORT_NATIVE_BUILD} ${CMAKE_BINARY_DIR}/native
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE= -DCMAKE_CROSSCOMPILING_EMULATOR=
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target titlekit titleimport)
  add_dependencies(titlekit_page native_programs)

  find_program(TITLEIMPORT_NODE node REQUIRED)
  find_program(TITLEIMPORT_NPM npm REQUIRED)
  # playwright-core drives the system's Chromium and downloads no browser of its own.
  set(TITLEIMPORT_PLAYWRIGHT ${CMAKE_BINARY_DIR}/playwright)
  add_test(NAME page_test_tools
    COMMAND ${CMAKE_COMMAND} -DNPM=${TITLEIMPORT_NPM} -DFOLDER=${TITLEIMPORT_PLAYWRIGHT}
            -P ${CMAKE_SOURCE_DIR}/web/test/install_playwright.cmake)
  set_tests_properties(page_test_tools PROPERTIES FIXTURES_SETUP playwright)
  add_test(NAME page_in_chromium
    COMMAND ${TITLEIMPORT_NODE} ${CMAKE_SOURCE_DIR}/web/test/page_test.cjs
            --page ${TITLEKIT_PAGE}
            --titlekit ${native_programs_FOLDER}/titlekit
            --titleimport ${native_programs_FOLDER}/titleimport
            --playwright ${TITLEIMPORT_PLAYWRIGHT}
            --work ${CMAKE_BINARY_DIR}/page-test
            --example ${CMAKE_SOURCE_DIR}/examples/TITLESCR.BMP)
  set_tests_properties(page_in_chromium PROPERTIES FIXTURES_REQUIRED playwright TIMEOUT 600)
endif()
