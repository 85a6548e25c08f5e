# The DIET codec's speed: decoding (MB/s of output) of sprite-like data and of
# a 4 MB mixed input, and what the encoder makes of the sprite data.
if(benchmark_FOUND)
  if(NOT TARGET dietsamples)
    add_library(dietsamples STATIC
      ${CMAKE_SOURCE_DIR}/tests/diet/sample_data.cpp
      ${CMAKE_SOURCE_DIR}/tests/diet/sha256.cpp
      ${CMAKE_SOURCE_DIR}/tests/diet/reference_decoder.cpp
      ${CMAKE_SOURCE_DIR}/tests/diet/test_bytes.cpp)
    target_include_directories(dietsamples PUBLIC ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(dietsamples PUBLIC dietcodec)
  endif()
  add_executable(diet_bench ${CMAKE_CURRENT_LIST_DIR}/diet_codec_bench.cpp)
  target_link_libraries(diet_bench PRIVATE dietsamples mok2demoart mok2catalogue benchmark::benchmark)
endif()
