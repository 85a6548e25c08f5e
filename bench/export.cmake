add_executable(export_baseline ${CMAKE_CURRENT_SOURCE_DIR}/export_baseline.cpp)
target_link_libraries(export_baseline PRIVATE catalogue)
