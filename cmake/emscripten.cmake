# The web build: Debian's emscripten (3.1.6), with what it needs on this system around it.
# Its programs run under Node 20, which refuses the flag emscripten's own choice of emulator
# passes (--experimental-wasm-threads).
set(CMAKE_CROSSCOMPILING_EMULATOR node CACHE STRING "Runs the web build's programs")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Exceptions abort unless compiled and linked in. One .js file with the WebAssembly inside, as a
# page opened from file:// needs it (Node 20 cannot fetch a separate .wasm either).
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1")
# em++ links with Node, which finds Debian's acorn module only when told where it is.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
