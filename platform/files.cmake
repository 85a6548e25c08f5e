# File and command services, and where standard input and output lead.
target_sources(mok2core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dos_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp)
