target_sources(mok2core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ega.cpp)
target_link_libraries(mok2core PUBLIC PkgConfig::SDL2)
