# Each layer's library linked whole with nothing but what it declares: a call
# into a layer above it (or one it does not declare) fails the build here.
# Written only when its text changes, so a configure does not rebuild the checks.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layer_link_check.cpp CONTENT "int main() { return 0; }\n")
foreach(layer IN ITEMS dosrules pc host catalogue sprites palette screen export app toolkit)
  add_executable(layer_link_${layer} ${CMAKE_BINARY_DIR}/layer_link_check.cpp)
  target_link_libraries(layer_link_${layer} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}>")
  set_target_properties(layer_link_${layer} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer-links)
endforeach()
