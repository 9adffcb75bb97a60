# Installs playwright-core into the build folder once; it needs nothing but npm's registry.
set(version 1.66.1)
set(installed ${FOLDER}/node_modules/playwright-core/package.json)
if(EXISTS ${installed})
  file(READ ${installed} manifest)
  if(manifest MATCHES "\"version\": \"${version}\"")
    return()
  endif()
endif()
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${NPM} install --no-audit --no-fund --no-save --prefix ${FOLDER}
                        playwright-core@${version}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "npm could not install playwright-core ${version}")
endif()
