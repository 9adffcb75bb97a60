# The image libraries titlekit reads pictures with, as targets:
#   titlekit::zlib, titlekit::png (libpng 1.6), titlekit::jpeg (libjpeg-turbo, libjpeg's 6b API),
#   titlekit::webp (libwebp with its demuxer, libwebpdemux)
#   titlekit::image_libraries: all four.
#
# - A native Linux build links the system's (Debian's zlib1g-dev, libpng-dev,
#   libjpeg62-turbo-dev and libwebp-dev); with TITLEKIT_STATIC_IMAGE_LIBRARIES (the release
#   preset) it links their static archives, so that the programs need no image library on a
#   player's machine.
# - A cross build (MinGW-w64 for Windows, emscripten for the web) builds them, static, with the
#   cross compiler, from Debian's source packages of the same versions (cmake/debian_sources.sh
#   fetches them). They are built while CMake configures, once per build folder, into
#   <build>/image-libraries/, and built again only when their sources or the toolchain change.
#   TITLEKIT_BUILD_IMAGE_LIBRARIES=ON does the same for a native build.
include_guard(GLOBAL)

option(TITLEKIT_BUILD_IMAGE_LIBRARIES
       "Build zlib, libpng and libjpeg-turbo from Debian's source packages" ${CMAKE_CROSSCOMPILING})
option(TITLEKIT_STATIC_IMAGE_LIBRARIES
       "Link the system's image libraries statically (native builds)" OFF)

# The libraries' own build, at configure time: configure and build TARGET of the CMake project in
# SOURCE into <build>/image-libraries/NAME-build, then copy the archive it made to LIBRARY and
# each of HEADERS (found in the source or build folder, or under HEADERS_FROM in the source) to
# the shared include folder. A target that makes several archives names each with the file to
# copy it to: ARCHIVES libwebp.a <file> libwebpdemux.a <file> (LIBRARY is then the first file).
function(_titlekit_build_image_library name source target library)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "HEADERS_FROM" "HEADERS;OPTIONS;ARCHIVES")
  set(root ${CMAKE_BINARY_DIR}/image-libraries)
  set(build ${root}/${name}-build)
  set(stamp ${root}/${name}.built)
  # What the build depends on: a change to any of these builds the library again.
  set(toolchain_text "")
  if(CMAKE_TOOLCHAIN_FILE)
    file(READ ${CMAKE_TOOLCHAIN_FILE} toolchain_text)
  endif()
  file(READ ${CMAKE_CURRENT_FUNCTION_LIST_FILE} module_text)
  string(SHA256 key "${source}|${target}|${arg_OPTIONS}|${arg_ARCHIVES}|${CMAKE_TOOLCHAIN_FILE}|${toolchain_text}|${module_text}|${CMAKE_GENERATOR}")
  if(EXISTS ${stamp} AND EXISTS ${library})
    file(READ ${stamp} built_key)
    if(built_key STREQUAL key)
      return()
    endif()
  endif()

  set(toolchain_args)
  if(CMAKE_TOOLCHAIN_FILE)
    list(APPEND toolchain_args -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
  endif()
  message(STATUS "Building ${name} from ${source}")
  string(TIMESTAMP started "%s")
  file(REMOVE_RECURSE ${build})
  # Warnings in the libraries are not ours to fix: no -Werror, the libraries' own flags.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${CMAKE_GENERATOR} ${toolchain_args}
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=${root}/unused ${arg_OPTIONS}
    OUTPUT_FILE ${root}/${name}-configure.log ERROR_FILE ${root}/${name}-configure.log
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Configuring ${name} failed; see ${root}/${name}-configure.log")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${build} --target ${target} --parallel 6
    OUTPUT_FILE ${root}/${name}-build.log ERROR_FILE ${root}/${name}-build.log
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Building ${name} failed; see ${root}/${name}-build.log")
  endif()
  # The archive's name differs between systems (libz.a, libzlibstatic.a): the one just built, not
  # the links to it that libpng makes.
  file(GLOB_RECURSE found LIST_DIRECTORIES false ${build}/*.a)
  set(archives)
  foreach(archive IN LISTS found)
    if(NOT IS_SYMLINK ${archive})
      list(APPEND archives ${archive})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${root}/lib ${root}/include)
  if(arg_ARCHIVES)
    while(arg_ARCHIVES)
      list(POP_FRONT arg_ARCHIVES wanted destination)
      set(found_archive "")
      foreach(archive IN LISTS archives)
        get_filename_component(archive_name ${archive} NAME)
        if(archive_name STREQUAL wanted)
          set(found_archive ${archive})
        endif()
      endforeach()
      if(NOT found_archive)
        message(FATAL_ERROR "Building ${name} left no ${wanted}: ${archives}")
      endif()
      file(COPY_FILE ${found_archive} ${destination})
    endwhile()
  else()
    list(LENGTH archives count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "Building ${name} left ${count} archives, not one: ${archives}")
    endif()
    file(COPY_FILE ${archives} ${library})
  endif()
  set(header_source ${source})
  if(arg_HEADERS_FROM)
    set(header_source ${source}/${arg_HEADERS_FROM})
  endif()
  foreach(header IN LISTS arg_HEADERS)
    get_filename_component(header_folder ${root}/include/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${header_folder})
    if(EXISTS ${build}/${header})
      file(COPY_FILE ${build}/${header} ${root}/include/${header})
    elseif(EXISTS ${header_source}/${header})
      file(COPY_FILE ${header_source}/${header} ${root}/include/${header})
    else()
      message(FATAL_ERROR "${name} has no ${header}")
    endif()
  endforeach()
  string(TIMESTAMP finished "%s")
  math(EXPR seconds "${finished} - ${started}")
  message(STATUS "Building ${name} took ${seconds} s")
  file(WRITE ${stamp} "${key}")
endfunction()

# Unpacks Debian's source package PACKAGE into <build>/image-libraries/sources and sets VARIABLE
# to its folder.
function(_titlekit_debian_sources variable package)
  execute_process(
    COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian_sources.sh ${package}
            ${CMAKE_BINARY_DIR}/image-libraries/sources
    OUTPUT_VARIABLE folder OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE messages
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake/debian_sources.sh ${package} failed:\n${messages}")
  endif()
  # Only what matters, once: a version other than the installed one.
  string(REPLACE ";" "," messages "${messages}")
  string(REGEX MATCHALL "warning: [^\n]*" warnings "${messages}")
  foreach(warning IN LISTS warnings)
    message(WARNING "${package}: ${warning}")
  endforeach()
  set(${variable} ${folder} PARENT_SCOPE)
endfunction()

if(TITLEKIT_BUILD_IMAGE_LIBRARIES)
  set(_titlekit_root ${CMAKE_BINARY_DIR}/image-libraries)
  file(MAKE_DIRECTORY ${_titlekit_root}/sources ${_titlekit_root}/lib ${_titlekit_root}/include)
  _titlekit_debian_sources(_titlekit_zlib_source zlib)
  _titlekit_debian_sources(_titlekit_png_source libpng1.6)
  _titlekit_debian_sources(_titlekit_jpeg_source libjpeg-turbo)
  _titlekit_debian_sources(_titlekit_webp_source libwebp)

  set(_titlekit_zlib ${_titlekit_root}/lib/libz.a)
  set(_titlekit_png ${_titlekit_root}/lib/libpng16.a)
  set(_titlekit_jpeg ${_titlekit_root}/lib/libjpeg.a)
  set(_titlekit_webp ${_titlekit_root}/lib/libwebp.a)
  set(_titlekit_webpdemux ${_titlekit_root}/lib/libwebpdemux.a)
  # Debian's zlib sources leave out win32/, but zlib's CMake project names win32/zlib1.rc for its
  # shared library on every system but MinGW; the static one never uses it.
  if(NOT EXISTS ${_titlekit_zlib_source}/win32/zlib1.rc)
    file(WRITE ${_titlekit_zlib_source}/win32/zlib1.rc "")
  endif()
  _titlekit_build_image_library(zlib ${_titlekit_zlib_source} zlibstatic ${_titlekit_zlib}
    HEADERS zlib.h zconf.h)
  set(_titlekit_png_options -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF
      -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR=${_titlekit_root}/include
      -DZLIB_LIBRARY=${_titlekit_zlib})
  if(EMSCRIPTEN)
    # The processor emscripten reports is x86, but WebAssembly has no SSE.
    list(APPEND _titlekit_png_options -DPNG_HARDWARE_OPTIMIZATIONS=OFF)
  endif()
  _titlekit_build_image_library(libpng ${_titlekit_png_source} png_static ${_titlekit_png}
    HEADERS png.h pngconf.h pnglibconf.h
    OPTIONS ${_titlekit_png_options})
  # No SIMD: it needs nasm, and WebAssembly has none of it. Debian's Linux library keeps its SIMD
  # code, and gives the same pixels: libjpeg-turbo's own tests expect the same output from its
  # SIMD and C code for everything but the floating-point DCT, which the decoders do not use.
  _titlekit_build_image_library(libjpeg-turbo ${_titlekit_jpeg_source} jpeg-static
    ${_titlekit_jpeg}
    HEADERS jpeglib.h jconfig.h jmorecfg.h jerror.h
    OPTIONS -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
            -DWITH_JAVA=OFF)

  # The decoder and encoder (the tests write their fixtures with it) and the demuxer; no tools, no
  # threads (titlekit decodes in one), and SIMD as libwebp's build chooses it (none in
  # WebAssembly): libwebp's SIMD and C code give the same pixels, as dwebp -noasm shows.
  _titlekit_build_image_library(libwebp ${_titlekit_webp_source} webpdemux ${_titlekit_webp}
    ARCHIVES libwebp.a ${_titlekit_webp} libwebpdemux.a ${_titlekit_webpdemux}
    HEADERS_FROM src
    HEADERS webp/decode.h webp/demux.h webp/encode.h webp/mux_types.h webp/types.h
    OPTIONS -DBUILD_SHARED_LIBS=OFF -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF
            -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF
            -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF
            -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_USE_THREAD=OFF)

  add_library(titlekit::zlib STATIC IMPORTED GLOBAL)
  set_target_properties(titlekit::zlib PROPERTIES
    IMPORTED_LOCATION ${_titlekit_zlib}
    INTERFACE_INCLUDE_DIRECTORIES ${_titlekit_root}/include)
  add_library(titlekit::png STATIC IMPORTED GLOBAL)
  set_target_properties(titlekit::png PROPERTIES
    IMPORTED_LOCATION ${_titlekit_png}
    INTERFACE_INCLUDE_DIRECTORIES ${_titlekit_root}/include
    INTERFACE_LINK_LIBRARIES titlekit::zlib)
  add_library(titlekit::webp_core STATIC IMPORTED GLOBAL)
  set_target_properties(titlekit::webp_core PROPERTIES
    IMPORTED_LOCATION ${_titlekit_webp}
    INTERFACE_INCLUDE_DIRECTORIES ${_titlekit_root}/include)
  add_library(titlekit::webp STATIC IMPORTED GLOBAL)
  set_target_properties(titlekit::webp PROPERTIES
    IMPORTED_LOCATION ${_titlekit_webpdemux}
    INTERFACE_INCLUDE_DIRECTORIES ${_titlekit_root}/include
    INTERFACE_LINK_LIBRARIES titlekit::webp_core)
  add_library(titlekit::jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(titlekit::jpeg PROPERTIES
    IMPORTED_LOCATION ${_titlekit_jpeg}
    INTERFACE_INCLUDE_DIRECTORIES ${_titlekit_root}/include)
elseif(TITLEKIT_STATIC_IMAGE_LIBRARIES)
  # The headers are the system's; the archives are the -dev packages' (libz.a, libpng16.a,
  # libjpeg.a), found by their full names so that the shared objects beside them are not taken.
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  find_path(TITLEKIT_WEBP_INCLUDE_DIR webp/demux.h REQUIRED)
  find_package(Threads REQUIRED)
  foreach(_titlekit_library IN ITEMS z png16 jpeg webp webpdemux)
    find_library(TITLEKIT_STATIC_${_titlekit_library} NAMES lib${_titlekit_library}.a REQUIRED)
  endforeach()
  add_library(titlekit::zlib STATIC IMPORTED GLOBAL)
  set_target_properties(titlekit::zlib PROPERTIES
    IMPORTED_LOCATION ${TITLEKIT_STATIC_z}
    INTERFACE_INCLUDE_DIRECTORIES "${ZLIB_INCLUDE_DIRS}")
  add_library(titlekit::png STATIC IMPORTED GLOBAL)
  set_target_properties(titlekit::png PROPERTIES
    IMPORTED_LOCATION ${TITLEKIT_STATIC_png16}
    INTERFACE_INCLUDE_DIRECTORIES "${PNG_INCLUDE_DIRS}"
    INTERFACE_LINK_LIBRARIES "titlekit::zlib;m")
  add_library(titlekit::jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(titlekit::jpeg PROPERTIES
    IMPORTED_LOCATION ${TITLEKIT_STATIC_jpeg}
    INTERFACE_INCLUDE_DIRECTORIES "${JPEG_INCLUDE_DIRS}")
  # libwebp's encoder (for the tests' fixtures) uses the C library's maths; its threads are
  # never started.
  add_library(titlekit::webp_core STATIC IMPORTED GLOBAL)
  set_target_properties(titlekit::webp_core PROPERTIES
    IMPORTED_LOCATION ${TITLEKIT_STATIC_webp}
    INTERFACE_INCLUDE_DIRECTORIES "${TITLEKIT_WEBP_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "m;Threads::Threads")
  add_library(titlekit::webp STATIC IMPORTED GLOBAL)
  set_target_properties(titlekit::webp PROPERTIES
    IMPORTED_LOCATION ${TITLEKIT_STATIC_webpdemux}
    INTERFACE_INCLUDE_DIRECTORIES "${TITLEKIT_WEBP_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES titlekit::webp_core)
else()
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  find_path(TITLEKIT_WEBP_INCLUDE_DIR webp/demux.h REQUIRED)
  find_library(TITLEKIT_WEBP_LIBRARY webp REQUIRED)
  find_library(TITLEKIT_WEBPDEMUX_LIBRARY webpdemux REQUIRED)
  add_library(titlekit::webp INTERFACE IMPORTED GLOBAL)
  target_include_directories(titlekit::webp INTERFACE ${TITLEKIT_WEBP_INCLUDE_DIR})
  target_link_libraries(titlekit::webp INTERFACE ${TITLEKIT_WEBPDEMUX_LIBRARY}
                                                 ${TITLEKIT_WEBP_LIBRARY})
  add_library(titlekit::zlib INTERFACE IMPORTED GLOBAL)
  target_link_libraries(titlekit::zlib INTERFACE ZLIB::ZLIB)
  add_library(titlekit::png INTERFACE IMPORTED GLOBAL)
  target_link_libraries(titlekit::png INTERFACE PNG::PNG)
  add_library(titlekit::jpeg INTERFACE IMPORTED GLOBAL)
  target_link_libraries(titlekit::jpeg INTERFACE JPEG::JPEG)
endif()

add_library(titlekit::image_libraries INTERFACE IMPORTED GLOBAL)
target_link_libraries(titlekit::image_libraries INTERFACE titlekit::png titlekit::jpeg
                                                          titlekit::webp titlekit::zlib)
