# The real window under a virtual X server (tests/window_test.sh), checked
# against the screen model's own picture of the same keys.

# The model's picture: the viewer's own start-up and command loop, headless.
# It lands with the other test tools, and runs the command interpreter from
# the programs' folder.
set(MOK2_TEST_TOOLS_DIR ${CMAKE_BINARY_DIR}/test-tools)
add_executable(screen_model_render ${CMAKE_CURRENT_LIST_DIR}/tools/screen_model_render.cpp)
target_link_libraries(screen_model_render PRIVATE app)
target_compile_definitions(screen_model_render PRIVATE MOK2_BIN_DIR="${MOK2_BIN_DIR}")
set_target_properties(screen_model_render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MOK2_TEST_TOOLS_DIR})
foreach(program IN ITEMS command diet)
  if(TARGET ${program})
    add_dependencies(screen_model_render ${program})
  endif()
endforeach()

find_package(X11)
if(NOT X11_FOUND)
  message(STATUS "Xlib headers not found: the window test is not registered")
  return()
endif()

# Closes a window as a window manager does (WM_DELETE_WINDOW).
add_executable(close_window ${CMAKE_CURRENT_LIST_DIR}/tools/close_window.cpp)
target_link_libraries(close_window PRIVATE X11::X11)
set_target_properties(close_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MOK2_TEST_TOOLS_DIR})

# Preloaded into the viewer: its ClientMessages reach the X server late.
find_package(Threads REQUIRED)
add_library(late_client_messages MODULE ${CMAKE_CURRENT_LIST_DIR}/tools/late_client_messages.cpp)
target_link_libraries(late_client_messages PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
set_target_properties(late_client_messages PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${MOK2_TEST_TOOLS_DIR})

add_test(NAME window_end_to_end COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_test.sh ${MOK2_BIN_DIR} ${MOK2_TEST_TOOLS_DIR})
# 77: no X server could be started here, so there is nothing to test.
set_tests_properties(window_end_to_end PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 LABELS window)

# The live edit loop: watch, editors' saves, and the running viewer's window.
add_test(NAME edit_loop_end_to_end COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/edit_loop_test.sh ${MOK2_BIN_DIR} ${MOK2_TEST_TOOLS_DIR})
set_tests_properties(edit_loop_end_to_end PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS window)
