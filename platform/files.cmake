target_sources(mok2core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp)
