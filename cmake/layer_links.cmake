# Each layer's library linked whole with nothing but what it declares: a call
# into a layer above it (or one it does not declare) fails the build here.
# Written only when its text changes, so a configure does not rebuild the checks.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layer_link_check.cpp CONTENT "int main() { return 0; }\n")
foreach(layer IN ITEMS dosrules dosposix pc gameformats formats host catalogue sprites palette screen export app
                      toolkitoutput gamefiles toolkitimport toolkitcommands toolkit)
  add_executable(layer_link_${layer} ${CMAKE_BINARY_DIR}/layer_link_check.cpp)
  target_link_libraries(layer_link_${layer} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}>")
  set_target_properties(layer_link_${layer} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer-links)
endforeach()

# The batch toolkit and the file formats stand apart from the viewer: a link
# of either that reaches the host, the screen, the viewer or SDL, however
# indirectly, fails the configure here (and so the link check above cannot
# pass by linking them).
function(refuse_links layer)
  set(seen "")
  set(pending ${layer})
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST seen OR NOT TARGET ${target})
      continue()
    endif()
    list(APPEND seen ${target})
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    if(links)
      # A static library's own private links show as $<LINK_ONLY:...>.
      list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
      list(APPEND pending ${links})
    endif()
  endwhile()
  foreach(refused IN LISTS ARGN)
    if(refused IN_LIST seen)
      message(FATAL_ERROR "${layer} links ${refused}, which it may not: it stands apart from the viewer")
    endif()
  endforeach()
endfunction()
set(viewer_layers host sprites palette screen export app PkgConfig::SDL2)
refuse_links(formats ${viewer_layers} toolkit dietcodec)
# ... and the viewer's build compiles no JSON, PNG or GIF: it stands on the
# game's own formats alone.
set(toolkit_formats formats gamefiles toolkit PNG::PNG GIF::GIF nlohmann_json::nlohmann_json CLI11::CLI11)
foreach(layer IN ITEMS gameformats mok2view)
  refuse_links(${layer} ${toolkit_formats})
endforeach()
refuse_links(gameformats ${viewer_layers} dietcodec)
foreach(layer IN ITEMS toolkitoutput gamefiles toolkitimport toolkitcommands toolkit mok2dump)
  refuse_links(${layer} ${viewer_layers})
endforeach()
