mirabel_add_test(formats_gif_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gif_reader_test.cpp
  LIBS mirabel_formats)
