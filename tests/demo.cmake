# The demo maker's tests check its drawing and packing code directly, and the
# DIET codec reads back the archive it writes.
if(TARGET demo_test AND TARGET demoart)
  target_link_libraries(demo_test PRIVATE demoart dietsamples)
endif()
