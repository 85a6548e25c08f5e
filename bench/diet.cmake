# The DIET codec's speed: decoding (MB/s of output) of sprite-like data and of
# a 4 MB mixed input, and what the encoder makes of the sprite data.
if(benchmark_FOUND)
  add_executable(diet_bench ${CMAKE_CURRENT_LIST_DIR}/diet_codec_bench.cpp)
  target_link_libraries(diet_bench PRIVATE dietsamples demoart catalogue benchmark::benchmark)
endif()
