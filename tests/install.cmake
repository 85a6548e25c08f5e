# How a user gets the programs (tests/install/): ./scripts/run's command line,
# the installed layout and the Debian package.
add_test(NAME run_script_arguments
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install/run_script_test.sh ${CMAKE_SOURCE_DIR})
add_test(NAME manual_pages
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install/man_pages_test.sh
                 ${CMAKE_BINARY_DIR}/man/mok2dump.1 ${CMAKE_BINARY_DIR}/man/mok2demo.1
                 ${CMAKE_BINARY_DIR}/man/diet.1)
# The same for the two helpers' own usage text and their pages.
add_test(NAME manual_page_usage
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install/man_usage_test.sh
                 $<TARGET_FILE:diet> ${CMAKE_BINARY_DIR}/man/diet.1
                 $<TARGET_FILE:mok2demo> ${CMAKE_BINARY_DIR}/man/mok2demo.1)
add_test(NAME manual_page_options
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install/man_options_test.sh $<TARGET_FILE:mok2dump>
                 ${CMAKE_BINARY_DIR}/man/mok2dump.1)
add_test(NAME install_layout
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install/install_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
set_tests_properties(install_layout PROPERTIES TIMEOUT 900)

# A package is made from a plain build only.
if(MOK2_SANITIZE)
  return()
endif()
set(package_dir ${CMAKE_BINARY_DIR}/package-test)
foreach(step IN ITEMS build contents run version lintian)
  add_test(NAME package_${step}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install/package_test.sh ${step} ${CMAKE_CPACK_COMMAND}
                   ${CMAKE_BINARY_DIR} ${package_dir} ${PROJECT_VERSION})
  if(step STREQUAL "build")
    set_tests_properties(package_build PROPERTIES FIXTURES_SETUP debian_package)
  else()
    set_tests_properties(package_${step} PROPERTIES FIXTURES_REQUIRED debian_package)
  endif()
endforeach()
set_tests_properties(package_run PROPERTIES TIMEOUT 900)
