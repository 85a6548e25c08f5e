# The DIET codec's tests need nothing of the viewer: they link the codec, the
# tool's command-line library and (for the sample pictures) the plane layout of
# pc/, from tests/diet/.

add_executable(diet_codec_test
  diet/examples_test.cpp
  diet/round_trip_test.cpp
  diet/bad_archive_test.cpp
  diet/command_line_test.cpp
  diet/mutation_test.cpp
  diet/match_finder_test.cpp
  fuzz/decode_check.cpp)
target_link_libraries(diet_codec_test PRIVATE dietsamples diettool GTest::gtest_main)
target_include_directories(diet_codec_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
gtest_discover_tests(diet_codec_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)

# The `diet` executable itself, run in scratch folders.
add_executable(diet_tool_test diet/tool_test.cpp)
target_link_libraries(diet_tool_test PRIVATE dietsamples mok2version mok2testsignal GTest::gtest_main)
target_compile_definitions(diet_tool_test PRIVATE MOK2_BIN_DIR="${MOK2_BIN_DIR}")
add_dependencies(diet_tool_test diet)
gtest_discover_tests(diet_tool_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)

# The bounded libFuzzer run needs clang and its own build (scripts/fuzz-diet,
# which ./scripts/test calls); CTest runs it only when asked for, with
# -DMOK2_DIET_FUZZ_SECONDS=N, and only where clang++ is installed.
set(MOK2_DIET_FUZZ_SECONDS 0 CACHE STRING "Seconds of DIET codec fuzzing (decoder and encoder) under CTest (0: none)")
find_program(MOK2_CLANGXX clang++)
if(MOK2_DIET_FUZZ_SECONDS GREATER 0 AND MOK2_CLANGXX)
  add_test(NAME diet_fuzz COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz-diet ${MOK2_DIET_FUZZ_SECONDS})
  math(EXPR diet_fuzz_timeout "${MOK2_DIET_FUZZ_SECONDS} + 600")
  set_tests_properties(diet_fuzz PROPERTIES LABELS fuzz TIMEOUT ${diet_fuzz_timeout})
endif()
