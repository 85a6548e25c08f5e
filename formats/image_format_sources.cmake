# The image-format table and its rows' readers and writers, named once for
# the builds that compile them: formats/ and the fuzz build (tests/fuzz/),
# whose one fuzzer reads through every row. Relative to formats/.
# Those that stand on nothing but the C++ library, which the page builds too:
set(image_format_sources
  aseprite_file.cpp
  aseprite_read.cpp
  aseprite_write.cpp
  image_formats.cpp
  read_picture.cpp
  bmp_read.cpp
  png_chunks.cpp
  png_repaint.cpp)
# Those on libpng and giflib, which the page's build leaves out (its PNG is
# png_web.cpp, and it has no GIF row):
set(image_format_native_sources
  png_read.cpp
  png_write.cpp
  gif.cpp)
# The zlib streams on stb's inflater that the Aseprite row's cells need: the
# formats' library links them as zlibstream; the fuzz build compiles them in.
set(image_format_stream_sources zlib_stream_stb.cpp)
