# Cross-compiles the Windows programs on Linux with MinGW-w64, e.g. on Debian with
# g++-mingw-w64-x86-64-posix, binutils-mingw-w64-x86-64 and mingw-w64-x86-64-dev.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TITLEIMPORT_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix-threads compiler: its C++ runtime has std::thread and std::mutex, which GoogleTest
# uses; the win32-threads one has not.
set(CMAKE_C_COMPILER ${TITLEIMPORT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TITLEIMPORT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TITLEIMPORT_MINGW_TRIPLE}-windres)
# CMake cannot tell the binutils' prefix from a compiler name that ends in -posix.
set(CMAKE_AR ${TITLEIMPORT_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TITLEIMPORT_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${TITLEIMPORT_MINGW_TRIPLE}-objdump CACHE FILEPATH "")
set(CMAKE_STRIP ${TITLEIMPORT_MINGW_TRIPLE}-strip CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TITLEIMPORT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is one self-contained exe. Without -static it needs libwinpthread-1.dll and
# the C++ runtime's DLLs beside it, and Wine ends such a run with status 53.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
