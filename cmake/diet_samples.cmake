# Sample data and the reference decoder shared by the DIET codec's tests and
# its benchmark.
add_library(dietsamples STATIC
  ${CMAKE_SOURCE_DIR}/tests/diet/sample_data.cpp
  ${CMAKE_SOURCE_DIR}/tests/diet/sha256.cpp
  ${CMAKE_SOURCE_DIR}/tests/diet/reference_decoder.cpp
  ${CMAKE_SOURCE_DIR}/tests/diet/test_bytes.cpp)
target_include_directories(dietsamples PUBLIC ${CMAKE_SOURCE_DIR}/tests)
# The sprite-like samples pack their pictures with the PC model's plane layout.
target_link_libraries(dietsamples PUBLIC dietcodec pc)
