# The edit loop's latency (bench/edit-latency): a probe that renames an edited
# picture into the watched folder and reads the window's pixel back from the
# X server until it changes.
find_package(X11)
if(X11_FOUND)
  add_executable(pixel_change_probe ${CMAKE_CURRENT_LIST_DIR}/tools/pixel_change_probe.cpp)
  target_link_libraries(pixel_change_probe PRIVATE X11::X11)
  set_target_properties(pixel_change_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-tools)
endif()
