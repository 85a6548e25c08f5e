# The DIET codec's speed: decoding (MB/s of output) of sprite-like data and of
# a 4 MB mixed input; encoding (MB/s of input, and the file's size) of the demo
# sprites, sprite-like data, the mixed input and two unlucky inputs.
if(benchmark_FOUND)
  add_executable(diet_bench ${CMAKE_CURRENT_LIST_DIR}/diet_codec_bench.cpp)
  target_link_libraries(diet_bench PRIVATE dietsamples demoart catalogue benchmark::benchmark)
endif()
