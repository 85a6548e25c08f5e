# Exported files decoded by an independent reader from Debian's packages.
add_test(NAME bmp_interop_pillow
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/bmp_interop.py ${MOK2_BIN_DIR}/mok2dump)
set_tests_properties(bmp_interop_pillow PROPERTIES TIMEOUT 900)
