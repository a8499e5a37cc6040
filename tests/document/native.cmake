mirabel_add_test(native_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/packbits_test.cpp ${CMAKE_CURRENT_LIST_DIR}/native_format_test.cpp
  LIBS mirabel_native)
