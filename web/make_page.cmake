# Puts the page together: the style, the script (its words first) and the worker (its script and
# the module, which holds the WebAssembly itself) go inside the HTML, so that one file works from
# disk.
foreach(part index.html page.css words.js page.js worker.js)
  file(READ ${SOURCE}/${part} ${part})
endforeach()
file(READ ${MODULE} module)
set(worker "${module}\n${worker.js}")
# The worker rides in a script element the browser does not run; its text must not end that
# element early.
string(TOLOWER "${worker}" lowered)
foreach(breaker "</script" "<!--")
  string(FIND "${lowered}" "${breaker}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the worker's code holds \"${breaker}\", which would end its element")
  endif()
endforeach()
set(page "${index.html}")
string(REPLACE "/*@STYLE@*/" "${page.css}" page "${page}")
string(REPLACE "/*@WORKER@*/" "${worker}" page "${page}")
string(REPLACE "/*@SCRIPT@*/" "${words.js}\n${page.js}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
