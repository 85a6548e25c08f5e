# The toolkit's export: the cost of making every file's bytes in memory, PNG
# against BMP, with no file system in the way (bench/toolkit-export times the
# whole command).
if(benchmark_FOUND AND TARGET toolkit)
  add_executable(toolkit_encode_bench ${CMAKE_CURRENT_LIST_DIR}/toolkit_encode_bench.cpp)
  target_link_libraries(toolkit_encode_bench PRIVATE toolkit demoart benchmark::benchmark)
endif()
