# The viewer in a web page, built by Debian's emscripten: the libraries the
# native viewer links, the DOS stand-ins' logic and the demo maker, on the
# page's host back ends (host/*_web.cpp), with the page's own files beside.
# scripts/web configures it with emcmake and the native make_glyphs.

# Emscripten's C++ exceptions are off unless asked for: diet and the demo
# maker report through them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# What the toolchain's C++ library lacks, and its compiler can give.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)

add_subdirectory(dos/rules)
add_subdirectory(dos/posix)
# No installed layout: the page's helpers lie beside the viewer.
target_compile_definitions(dosposix PRIVATE MOK2_HELPERS_FROM_PROGRAMS=".")
add_subdirectory(pc)
add_subdirectory(formats)
add_subdirectory(host)
add_subdirectory(sprites)
add_subdirectory(palette)
add_subdirectory(screen)
add_subdirectory(export)
add_subdirectory(app)
add_subdirectory(dos/diet)
add_subdirectory(dos/command)
add_subdirectory(demo)
add_subdirectory(web)
