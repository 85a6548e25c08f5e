# The import side of the toolkit: the picture readers, colour matching and
# name parsing against fixtures the tests make byte by byte, and the commands
# end to end in demo game folders made by mok2demo, with Debian's Python and
# Pillow as the other program that edits the pictures.
add_library(toolkitfixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/toolkit/picture_fixtures.cpp)
target_include_directories(toolkitfixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR})
target_link_libraries(toolkitfixtures PUBLIC ZLIB::ZLIB)

add_executable(import_test
  ${CMAKE_CURRENT_LIST_DIR}/toolkit/png_read_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolkit/bmp_read_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolkit/colour_match_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolkit/names_and_atlas_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolkit/sprite_import_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolkit/game_folder_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolkit/import_end_to_end_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolkit/import_refusals_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolkit/sheet_and_palette_import_test.cpp)
target_link_libraries(import_test PRIVATE toolkit toolkitfixtures mok2testsupport GTest::gtest_main GTest::gmock)
add_dependencies(import_test mok2dump mok2demo diet command)
gtest_discover_tests(import_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
