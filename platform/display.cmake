# Display and keyboard services: the card model, text and boxes, the keyboard,
# the terminal and the SDL window.
target_sources(mok2core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ega.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_rect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_mapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp)
target_link_libraries(mok2core PUBLIC PkgConfig::SDL2)

# The code page 437 glyphs are taken from a Debian console font when building,
# so no glyph data lives in the source tree.
set(MOK2_CONSOLE_FONT /usr/share/consolefonts/Uni2-VGA8.psf.gz CACHE FILEPATH
  "PSF1 8x8 console font with a Unicode table (package console-setup-linux)")
if(NOT EXISTS ${MOK2_CONSOLE_FONT})
  message(FATAL_ERROR "Console font ${MOK2_CONSOLE_FONT} not found: install console-setup-linux")
endif()
add_executable(make_glyphs ${CMAKE_CURRENT_LIST_DIR}/tools/make_glyphs.cpp)
target_link_libraries(make_glyphs PRIVATE ZLIB::ZLIB)
set_target_properties(make_glyphs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(glyph_source ${CMAKE_BINARY_DIR}/generated/platform/cp437_glyphs.cpp)
add_custom_command(
  OUTPUT ${glyph_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/platform
  COMMAND make_glyphs ${MOK2_CONSOLE_FONT} ${glyph_source}
  DEPENDS make_glyphs ${MOK2_CONSOLE_FONT}
  COMMENT "Making the code page 437 glyphs from ${MOK2_CONSOLE_FONT}"
  VERBATIM)
# The command lives in this folder, the library in the top one: a target here
# runs it, and the library waits for that target.
add_custom_target(cp437_glyphs DEPENDS ${glyph_source})
add_dependencies(mok2core cp437_glyphs)
target_sources(mok2core PRIVATE ${glyph_source})
