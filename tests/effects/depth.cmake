mirabel_add_test(depth_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/depth_test.cpp
  LIBS mirabel_depth mirabel_model)
