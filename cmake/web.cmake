# The viewer and the toolkit in a web page, built by Debian's emscripten: the
# libraries the native programs link, the DOS stand-ins' logic and the demo
# maker, on the page's host back ends (host/*_web.cpp), with the page's own
# files beside.
# scripts/web configures it with emcmake and the native make_glyphs.

# Emscripten's C++ exceptions are off unless asked for: diet and the demo
# maker report through them. The page's two modules take them differently,
# so each is built in a tree of its own (the toolkit's inside the viewer's,
# web/CMakeLists.txt): the viewer's Asyncify can unwind only emscripten's
# exceptions thrown through JavaScript; the toolkit takes WebAssembly's own,
# with which its import ran a tenth faster from a module a fifth smaller.
set(MOK2_WEB_MODULE viewer CACHE STRING "The page's module this tree builds: viewer (the page and all) or toolkit")
if(MOK2_WEB_MODULE STREQUAL toolkit)
  set(mok2_exceptions -fwasm-exceptions)
else()
  set(mok2_exceptions -fexceptions)
endif()
add_compile_options(${mok2_exceptions})
add_link_options(${mok2_exceptions})
# WebAssembly's 128-bit vectors (every current browser has them): without,
# the DIET packer's sixteen-lane compares become byte-at-a-time code, and an
# import took twice as long.
add_compile_options(-msimd128)
add_link_options(-msimd128)

# What the toolchain's C++ library lacks, and its compiler can give.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)

# Debian's header-only libraries, seen by the web compiler through a folder of
# their own: the whole of /usr/include would bring the native C library's.
set(MOK2_DEBIAN_HEADERS ${CMAKE_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${MOK2_DEBIAN_HEADERS})
foreach(library stb nlohmann CLI)
  if(NOT EXISTS /usr/include/${library})
    message(FATAL_ERROR "/usr/include/${library} not found: install the build's packages (scripts/lib/packages.sh)")
  endif()
  file(CREATE_LINK /usr/include/${library} ${MOK2_DEBIAN_HEADERS}/${library} SYMBOLIC)
endforeach()
foreach(target stb::stb nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${MOK2_DEBIAN_HEADERS})
endforeach()
# The page has one thread: the toolkit's pool works there.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

foreach(folder IN LISTS mok2_folders)
  add_subdirectory(${folder})
endforeach()
add_subdirectory(web)
# No installed layout: the page's helpers lie beside the viewer.
target_compile_definitions(dosposix PRIVATE MOK2_HELPERS_FROM_PROGRAMS=".")
