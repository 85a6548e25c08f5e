# The toolkit's tests: one executable per tests/toolkit/*_test.cpp, and the
# exported pictures checked by an independent reader from Debian's packages.
# Their shared fixtures (tests/toolkit/*fixture*.cpp): pictures made byte by
# byte, demo game folders made by mok2demo.
# The readers and writers of formats/ (tests/formats/) share the pictures.
file(GLOB toolkit_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/toolkit/*_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formats/*_test.cpp)
find_package(GIF REQUIRED)
file(GLOB toolkit_fixture_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/toolkit/*fixture*.cpp)
add_library(toolkitfixtures STATIC ${toolkit_fixture_sources})
# The page's PNG codec is tested here against libpng.
target_link_libraries(toolkitfixtures PUBLIC toolkit pngchunkcodec mok2testsupport GTest::gtest ZLIB::ZLIB)
# Preloaded by the race tests: locks that fail, and a pause between a check and a write.
add_library(race_points MODULE ${CMAKE_CURRENT_LIST_DIR}/tools/race_points.cpp)
target_link_libraries(race_points PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(race_points PROPERTIES PREFIX "")
target_compile_definitions(toolkitfixtures PRIVATE MOK2_RACE_POINTS="$<TARGET_FILE:race_points>")
add_dependencies(toolkitfixtures race_points)
# The viewer beside an import takes the imports' lock file where flock() fails.
target_compile_definitions(beside_an_import_test PRIVATE MOK2_RACE_POINTS="$<TARGET_FILE:race_points>")
add_dependencies(beside_an_import_test race_points)
foreach(source IN LISTS toolkit_test_sources)
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE toolkitfixtures GTest::gtest_main GTest::gmock)
  if(name STREQUAL gif_test)
    # giflib itself makes the files of frames smaller than their screen.
    target_link_libraries(${name} PRIVATE GIF::GIF)
  endif()
  # The viewer, started by the import tests, runs its decompressor through `command`.
  foreach(program IN ITEMS mok2dump mok2view diet command mok2demo)
    add_dependencies(${name} ${program})
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endforeach()

add_test(NAME toolkit_png_interop_pillow
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/toolkit/png_interop.py ${MOK2_BIN_DIR}/mok2dump)
set_tests_properties(toolkit_png_interop_pillow PROPERTIES TIMEOUT 900)
